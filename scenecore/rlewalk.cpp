#include "scenecore/rlewalk.h"

namespace tlm::scene {

TRlePixels rlePixels(const unsigned char* file, long long fileSize, long long tableEnd,
                     long long fileOffset, unsigned long sizeImage, bool rle4)
{
    TRlePixels p;
    p.start = fileOffset >= tableEnd && fileOffset < fileSize ? fileOffset : tableEnd;
    const long long available = fileSize - p.start;
    if (available <= 0)
        return p;
    const long long stored = static_cast<long long>(sizeImage);
    const bool sizeFits = stored > 0 && stored <= available;
    using NoPut = void (*)(long long, long long, int);
    const TRleScan scan =
        walkRle<NoPut>(file + p.start, sizeFits ? stored : available, rle4, nullptr);
    if (scan.end == TRleEnd::CutShort || (scan.end == TRleEnd::EndOfData && stored > available)) {
        p.cutShort = true;
        return p;
    }
    p.bytes = sizeFits ? stored : scan.consumed;
    p.ok = true;
    return p;
}

} // namespace tlm::scene
