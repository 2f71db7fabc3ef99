#include "windows/engine/dib.h"

#include "windows/common/replacefile.h"

#include "formats/littleendian.h"
#include "scenecore/alpha.h"
#include "scenecore/bitfields.h"
#include "scenecore/bmplayout.h"
#include "scenecore/rlewalk.h"
#include "scenecore/scaling.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tlm::win {

namespace {

// 67,108,864 pixels, which take 256 MiB at four bytes each.
constexpr long long kMaxPicturePixels = 1ll << 26;

uint32_t get32(const std::string& b, size_t at)
{
    return bytes::le32(b.data() + at);
}
uint16_t get16(const std::string& b, size_t at)
{
    return bytes::le16(b.data() + at);
}

// Sets the alpha byte of each of `dib`'s pixels to `field`'s value in the
// stored 16- or 32-bit pixel, rows bottom-up unless `topDown`.
void putStoredAlpha(TDib& dib, const std::vector<char>& pixels, size_t stride, int bitCount,
                    bool topDown, const scene::TMaskField& field)
{
    const int rows = dib.height();
    const size_t bytesPerPixel = size_t(bitCount / 8);
    for (int r = 0; r < rows; ++r) {
        const auto* in = reinterpret_cast<const unsigned char*>(pixels.data()) + stride * size_t(r);
        uint32_t* out = dib.row(topDown ? r : rows - 1 - r);
        for (int x = 0; x < dib.width(); ++x, in += bytesPerPixel) {
            uint32_t v = uint32_t(in[0]) | uint32_t(in[1]) << 8;
            if (bytesPerPixel == 4)
                v |= uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
            // Only the low byte, as the Linux engine's pixels keep it.
            const uint32_t a = uint32_t(scene::component(v, field)) & 0xffu;
            out[x] = (out[x] & 0x00ffffffu) | a << 24;
        }
    }
}

} // namespace

TDib::~TDib()
{
    if (m_dc) {
        // A bitmap cannot be deleted while it is selected into a DC, so the original object goes
        // back in first.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

// Meant to be called once for each object. After a failure the destructor releases whatever was
// already made.
bool TDib::create(int w, int h)
{
    if (w < 1 || h < 1)
        return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits)
        return false;
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc)
        return false;
    m_old = SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<uint32_t*>(bits);
    m_w = w;
    m_h = h;
    // A new section is zero: black with no alpha, as a fresh layout is.
    return true;
}

bool stretchDib(std::unique_ptr<TDib>* dib, int w, int h)
{
    auto stretched = std::make_unique<TDib>();
    if (!stretched->create(w, h))
        return false;
    const TDib& from = **dib;
    scene::stretchPixels(from.row(0), from.width(), from.height(), size_t(from.width()),
                         stretched->row(0), w, h, size_t(w));
    *dib = std::move(stretched);
    return true;
}

bool decodeBmp(const std::string& bytes, std::unique_ptr<TDib>* out, std::string* error,
               long long* budget, int w, int h, bool keepAlpha, bool* hasAlpha)
{
    if (hasAlpha)
        *hasAlpha = false;
    auto fail = [error](const char* cause) {
        *error = cause;
        return false;
    };
    if (bytes.size() < 14 + 12 || bytes.compare(0, 2, "BM") != 0)
        return fail("not a BMP picture");
    const uint32_t bitsOffset = get32(bytes, 10);
    const uint32_t headerSize = get32(bytes, 14);
    long long width = 0;
    long long height = 0;
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    if (headerSize == 12) {
        width = get16(bytes, 18);
        height = get16(bytes, 20);
        bitCount = get16(bytes, 24);
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
            return fail("unsupported bit depth");
    } else if ((headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
                headerSize == 124) &&
               bytes.size() >= 14 + headerSize) {
        width = int32_t(get32(bytes, 18));
        height = int32_t(get32(bytes, 22));
        bitCount = get16(bytes, 28);
        compression = get32(bytes, 30);
        colorsUsed = get32(bytes, 46);
    } else {
        return fail("unsupported header");
    }
    const long long rows = height < 0 ? -height : height;
    if (width < 1 || rows < 1 || width * rows > kMaxPicturePixels)
        return fail("unsupported size");
    if (compression != BI_RGB && compression != BI_RLE8 && compression != BI_RLE4 &&
        compression != BI_BITFIELDS)
        return fail("unsupported compression");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return fail("unsupported bit depth");
    if ((compression == BI_RLE8 && bitCount != 8) || (compression == BI_RLE4 && bitCount != 4) ||
        (compression == BI_BITFIELDS && bitCount != 16 && bitCount != 32) ||
        (height < 0 && (compression == BI_RLE8 || compression == BI_RLE4)))
        return fail("unsupported compression");
    // The colour table, then the pixels where the designer's reader finds
    // them; a file too short for either is refused, never padded.
    long long colours = bitCount <= 8 ? 1ll << bitCount : 0;
    if (headerSize != 12 && colorsUsed) {
        if ((bitCount <= 8 && colorsUsed > uint32_t(colours)) || colorsUsed > (1u << 24))
            return fail("a colour table larger than its pixels use");
        colours = colorsUsed;
    }
    const long long tableEnd = scene::bmpTableEnd(headerSize, compression, colours);
    if (tableEnd > static_cast<long long>(bytes.size()))
        return fail("truncated inside the colour table");
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    const size_t stride = size_t(((width * bitCount + 31) / 32) * 4);
    long long start = tableEnd;
    long long needed = 0;
    if (rle) {
        // Walked here, not left to GDI, which draws what it can of a
        // damaged stream: the designer's reader refuses the same ones.
        const scene::TRlePixels span =
            scene::rlePixels(reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<long long>(bytes.size()), tableEnd, bitsOffset,
                             get32(bytes, 34), compression == BI_RLE4);
        if (!span.ok)
            return fail(span.cutShort ? "truncated inside the compressed pixels"
                                      : "truncated: no pixel data");
        start = span.start;
        needed = span.bytes;
    } else {
        const scene::TBmpPixels span = scene::uncompressedPixels(
            static_cast<long long>(bytes.size()), tableEnd, bitsOffset, width, rows, bitCount);
        if (!span.ok)
            return fail("truncated: the file holds fewer pixels than its size asks for");
        start = span.start;
        needed = span.bytes;
    }
    const long long outW = w > 0 && h > 0 ? w : width;
    const long long outH = w > 0 && h > 0 ? h : rows;
    // Held at the larger of its decoded and its drawn size.
    const long long held = width * rows > outW * outH ? width * rows : outW * outH;
    if (held > *budget || outW * outH > kMaxPicturePixels)
        return fail("more than the screensaver can hold in memory");
    *budget -= held;

    // The header and colour table as stored (with room for GDI to read a
    // full one); the pixels where the layout rule found them, with a little
    // slack for RLE's end.
    std::vector<char> info(bytes.begin() + 14, bytes.begin() + tableEnd);
    info.resize(info.size() + 16, 0);
    std::vector<char> pixels(size_t(needed) + 4, 0);
    std::memcpy(pixels.data(), bytes.data() + start, size_t(needed));
    if (rle && headerSize >= 40) {
        const uint32_t size = uint32_t(needed);
        std::memcpy(info.data() + 20, &size, 4); // biSizeImage: what there is
    }

    // GDI draws the colours; an alpha mask is left to the bit-field rule.
    scene::TMaskField alphaField;
    if (keepAlpha && compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32) &&
        headerSize >= 40)
        alphaField = scene::maskField(
            scene::storedBitMasks(reinterpret_cast<const unsigned char*>(info.data()), headerSize)
                .alpha);

    auto dib = std::make_unique<TDib>();
    if (!dib->create(int(width), int(rows)))
        return fail("cannot be decoded");
    if (rle) {
        // GDI leaves the pixels a stream skips (a delta, an early end of
        // line or bitmap) as they were: they show colour 0, as the
        // designer's reader and the Linux engine show them.
        const auto* entry = reinterpret_cast<const unsigned char*>(info.data()) + headerSize;
        const uint32_t colour0 =
            uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16;
        for (int y = 0; y < dib->height(); ++y)
            std::fill(dib->row(y), dib->row(y) + dib->width(), colour0);
    }
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
    const int n = SetDIBitsToDevice(dib->dc(), 0, 0, DWORD(width), DWORD(rows), 0, 0, 0, UINT(rows),
                                    pixels.data(), bmi, DIB_RGB_COLORS);
    GdiFlush();
    if (n == 0)
        return fail("cannot be decoded");
    if (alphaField.bits)
        putStoredAlpha(*dib, pixels, stride, bitCount, height < 0, alphaField);
    if ((outW != width || outH != rows) && !stretchDib(&dib, int(outW), int(outH)))
        return fail("cannot be decoded");
    // Decided at the drawing size, as the Linux engine decides.
    const bool alpha =
        alphaField.bits &&
        scene::hasVisibleAlpha(dib->row(0), dib->width(), dib->height(), size_t(dib->width()));
    for (int y = 0; y < dib->height(); ++y) {
        uint32_t* r = dib->row(y);
        if (alpha) {
            for (int x = 0; x < dib->width(); ++x)
                r[x] = scene::premultiplied(r[x]);
        } else {
            // GDI leaves the alpha byte as it was; the frame keeps it zero.
            for (int x = 0; x < dib->width(); ++x)
                r[x] &= 0x00ffffffu;
        }
    }
    if (hasAlpha)
        *hasAlpha = alpha;
    *out = std::move(dib);
    return true;
}

bool writeBmpFile(const TDib& dib, const std::wstring& path)
{
    GdiFlush();
    const int w = dib.width();
    const int h = dib.height();
    const uint32_t stride = uint32_t((w * 3 + 3) & ~3);
    const uint32_t imageSize = stride * uint32_t(h);
    std::vector<unsigned char> file(54 + size_t(imageSize), 0);
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32_t(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    file[26] = 1;
    file[28] = 24;
    put32(34, imageSize);
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = dib.row(h - 1 - y);
        unsigned char* o = file.data() + 54 + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            o[3 * x] = static_cast<unsigned char>(r[x]);
            o[3 * x + 1] = static_cast<unsigned char>(r[x] >> 8);
            o[3 * x + 2] = static_cast<unsigned char>(r[x] >> 16);
        }
    }
    return replaceFile(path, file.data(), file.size());
}

} // namespace tlm::win
