#include "scenecore/bmplayout.h"

namespace tlm::scene {

namespace {
constexpr unsigned kBitFields = 3;
}

long long bmpTableEnd(long long headerSize, unsigned compression, long long colours)
{
    const bool core = headerSize == 12;
    const long long masks = headerSize == 40 && compression == kBitFields ? 12 : 0;
    return kBmpFileHeaderSize + headerSize + masks + colours * (core ? 3 : 4);
}

TBmpPixels uncompressedPixels(long long fileSize, long long tableEnd, long long fileOffset,
                              long long width, long long rows, int bitCount)
{
    TBmpPixels p;
    const long long stride = ((width * bitCount + 31) / 32) * 4;
    // More rows than the file could hold, asked before the product overflows.
    if (width < 1 || rows < 1 || stride < 1 || rows > fileSize / stride)
        return p;
    p.bytes = stride * rows;
    if (fileOffset >= tableEnd && fileOffset + p.bytes <= fileSize)
        p.start = fileOffset;
    else if (tableEnd + p.bytes <= fileSize)
        p.start = tableEnd;
    else
        return p;
    p.ok = true;
    return p;
}

} // namespace tlm::scene
