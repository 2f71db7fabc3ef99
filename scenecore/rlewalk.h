#pragma once

// The run-length coded pixels of a BMP (RLE8, RLE4), walked once for the
// designer's reader, which decodes them, and for both engines, which decide
// by the same walk whether a picture is shown or refused.
namespace tlm::scene {

enum class TRleEnd { EndOfBitmap, EndOfData, CutShort };

struct TRleScan {
    TRleEnd end = TRleEnd::EndOfData;
    long long consumed = 0; // bytes read up to the end
};

// Walks `size` bytes of an RLE4/RLE8 stream. `put(x, row, index)` receives
// every pixel the stream sets, with rows counted from the bottom; it is
// skipped when null (validation only). Coordinates outside the bitmap are
// passed on unchecked: a run past the row's end or a delta past the bottom
// is the drawing's to clip, not a fault.
template <typename Put>
TRleScan walkRle(const unsigned char* data, long long size, bool rle4, Put* put)
{
    const auto cutShort = [](long long at) { return TRleScan{TRleEnd::CutShort, at}; };
    const auto nibbleOrByte = [rle4](unsigned char b, int i) {
        return rle4 ? ((i & 1) ? (b & 0x0f) : (b >> 4)) : int(b);
    };
    long long p = 0;
    long long x = 0;
    long long row = 0;
    while (p < size) {
        if (p + 2 > size)
            return cutShort(p);
        const unsigned char count = data[p];
        const unsigned char value = data[p + 1];
        p += 2;
        if (count > 0) {
            if (put) {
                for (int i = 0; i < count; ++i)
                    (*put)(x + i, row, nibbleOrByte(value, i));
            }
            x += count;
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            return TRleScan{TRleEnd::EndOfBitmap, p};
        } else if (value == 2) { // delta
            if (p + 2 > size)
                return cutShort(p);
            x += data[p];
            row += data[p + 1];
            p += 2;
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            const long long bytes = rle4 ? (value + 1) / 2 : value;
            const long long padded = (bytes + 1) & ~1ll;
            if (p + bytes > size)
                return cutShort(p);
            if (put) {
                for (int i = 0; i < value; ++i)
                    (*put)(x + i, row, nibbleOrByte(data[p + (rle4 ? i / 2 : i)], i));
            }
            x += value;
            p += padded < size - p ? padded : size - p;
        }
    }
    return TRleScan{TRleEnd::EndOfData, p};
}

// Where the compressed pixels of a file of `fileSize` bytes lie and how many
// count: from `fileOffset` (the file header's) when it lies after the colour
// table and inside the file, else right after the table; `sizeImage` bytes
// when the header names a size that fits, else up to the first end of bitmap
// or the file's end. Refused (ok false, `cutShort` telling which) when there
// is no pixel byte, when a run, delta or absolute run is cut short, or when
// the stream runs to the file's end short of the size the header names.
struct TRlePixels {
    bool ok = false;
    bool cutShort = false; // refused inside the stream, not for want of it
    long long start = 0;
    long long bytes = 0;
};
TRlePixels rlePixels(const unsigned char* file, long long fileSize, long long tableEnd,
                     long long fileOffset, unsigned long sizeImage, bool rle4);

} // namespace tlm::scene
