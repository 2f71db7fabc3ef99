#pragma once

// Where a BMP file's parts lie, one rule for the designer's reader and both
// engines, so that a damaged file is refused by all of them or shown by all
// of them alike. Offsets count from the file's start (its 14-byte header
// included).
namespace tlm::scene {

inline constexpr long long kBmpFileHeaderSize = 14;

// The end of the info header, the bit masks stored after a 40-byte header
// and the colour table: `colours` entries of 3 bytes after a 12-byte core
// header, of 4 after any other.
long long bmpTableEnd(long long headerSize, unsigned compression, long long colours);

// The uncompressed pixel rows of a `width` x `rows` picture at `bitCount`:
// at `fileOffset` (the file header's) when they lie after the colour table
// and fit in the file, else right after the colour table when they fit
// there (a header that lies). A file too short for them is refused, not
// padded.
struct TBmpPixels {
    bool ok = false;
    long long start = 0;
    long long bytes = 0;
};
TBmpPixels uncompressedPixels(long long fileSize, long long tableEnd, long long fileOffset,
                              long long width, long long rows, int bitCount);

} // namespace tlm::scene
