#include "design/bmpfile.h"

#include "design/bmpcompression.h"

#include "platform/regularfile.h"
#include "scenecore/bitfields.h"
#include "scenecore/bmplayout.h"
#include "scenecore/rlewalk.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <vector>

namespace tlm {

namespace {

constexpr int kFileHeaderSize = 14;
using namespace bmpcompression;

// Gives the same result on hosts of either byte order and works at unaligned offsets. The caller
// must already know that the bytes from `at` exist.
quint16 get16(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 get32(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

void put16(char* at, quint16 v)
{
    qToLittleEndian(v, at);
}
void put32(char* at, quint32 v)
{
    qToLittleEndian(v, at);
}

} // namespace

// Both offsets count from the start of the file, hence the 14 added bytes: a 40-byte info header
// with no masks or colour table gives a pixel offset of 54.
QByteArray bmpFileHeader(qint64 dibSize, qint64 pixelOffsetInDib)
{
    QByteArray h(kFileHeaderSize, '\0');
    h[0] = 'B';
    h[1] = 'M';
    put32(h.data() + 2, quint32(kFileHeaderSize + dibSize));
    put16(h.data() + 6, 0);
    put16(h.data() + 8, 0);
    put32(h.data() + 10, quint32(kFileHeaderSize + pixelOffsetInDib));
    return h;
}

// Returns false so that a check can end with `return fail(...)`. Clearing the DIB keeps isValid()
// false and pictureEntry() empty. The path is put in front of the cause only if load() has set it.
bool TBmpFile::fail(BmpError error, const QString& cause)
{
    m_error = error;
    m_errorMessage = m_source.isEmpty() ? cause : QStringLiteral("%1: %2").arg(m_source, cause);
    m_dib.clear();
    return false;
}

bool TBmpFile::open(QFile& file, const QString& path)
{
    *this = TBmpFile();
    m_source = path;
    // Only a plain file: a named pipe from a design would wait for a writer.
    QString why;
    if (!openRegularFile(file, path, &why))
        return fail(BmpError::CannotOpen, QStringLiteral("cannot open the file (%1)").arg(why));
    // Every picture we can decode fits well within this.
    if (file.size() > kMaxFileSize)
        return fail(
            BmpError::CannotOpen,
            QStringLiteral("the file is %1 bytes, more than a picture can be").arg(file.size()));
    return true;
}

bool TBmpFile::parseWhole(QFile& file)
{
    file.seek(0);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(BmpError::CannotOpen, QStringLiteral("cannot read the file"));
    return parse(bytes);
}

bool TBmpFile::load(const QString& path)
{
    QFile file;
    return open(file, path) && parseWhole(file);
}

bool TBmpFile::loadFromData(const QByteArray& bytes)
{
    *this = TBmpFile();
    return parse(bytes);
}

bool TBmpFile::loadHeaders(const QString& path)
{
    QFile file;
    if (!open(file, path))
        return false;
    // Every header, mask and colour table of an 8-bit picture fits in this.
    constexpr qint64 kHeadBytes = 4096;
    const qint64 size = file.size();
    const QByteArray head = file.read(std::min(size, kHeadBytes));
    if (file.error() != QFileDevice::NoError || head.size() != std::min(size, kHeadBytes))
        return fail(BmpError::CannotOpen, QStringLiteral("cannot read the file"));
    const bool ok = parse(head, size);
    if (!m_needsWhole)
        return ok;
    // Run-length pixels are only checked by walking them; a table larger
    // than the head is read too.
    m_needsWhole = false;
    return parseWhole(file);
}

bool TBmpFile::parse(const QByteArray& b, qint64 fileSize)
{
    const qint64 size = fileSize < 0 ? b.size() : fileSize;
    const bool headersOnly = size > b.size();
    if (size == 0)
        return fail(BmpError::Empty, QStringLiteral("the file is empty"));
    if (b[0] != 'B' || (size >= 2 && b[1] != 'M'))
        return fail(BmpError::NotBmp, QStringLiteral("not a BMP bitmap (no \"BM\" signature)"));
    if (size < kFileHeaderSize + 4)
        return fail(BmpError::Truncated,
                    QStringLiteral("truncated: %1 bytes, too short for the BMP headers").arg(size));

    const quint32 fileOffset = get32(b, 10);
    const quint32 headerSize = get32(b, 14);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        if (headerSize == 16 || headerSize == 64)
            return fail(BmpError::Unsupported,
                        QStringLiteral("OS/2 2.x bitmaps (header of %1 bytes) are not supported")
                            .arg(headerSize));
        return fail(
            BmpError::NotBmp,
            QStringLiteral("not a BMP bitmap (unknown info header size %1)").arg(headerSize));
    }
    if (size < kFileHeaderSize + qint64(headerSize))
        return fail(BmpError::Truncated,
                    QStringLiteral("truncated inside the info header (%1 of %2 "
                                   "bytes)")
                        .arg(size - kFileHeaderSize)
                        .arg(headerSize));

    const qint64 h = kFileHeaderSize;
    qint64 width = 0;
    qint64 height = 0;
    quint32 compression = kRgb;
    quint32 sizeImage = 0;
    quint32 colorsUsed = 0;
    int bitCount = 0;
    if (core) {
        width = get16(b, h + 4);
        height = get16(b, h + 6);
        bitCount = get16(b, h + 10);
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
            return fail(BmpError::Unsupported,
                        QStringLiteral("unsupported bit depth %1 in a core header").arg(bitCount));
    } else {
        width = qint32(get32(b, h + 4));
        height = qint32(get32(b, h + 8));
        bitCount = get16(b, h + 14);
        compression = get32(b, h + 16);
        sizeImage = get32(b, h + 20);
        colorsUsed = get32(b, h + 32);
        if (compression == 4 || compression == 5)
            return fail(BmpError::Unsupported,
                        QStringLiteral("BMP files holding JPEG or PNG data are not supported"));
        if (compression > kBitFields)
            return fail(BmpError::Unsupported,
                        QStringLiteral("unsupported compression %1").arg(compression));
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
            bitCount != 32)
            return fail(BmpError::Unsupported,
                        QStringLiteral("unsupported bit depth %1").arg(bitCount));
        if ((compression == kRle8 && bitCount != 8) || (compression == kRle4 && bitCount != 4) ||
            (compression == kBitFields && bitCount != 16 && bitCount != 32))
            return fail(BmpError::NotBmp, QStringLiteral("compression %1 cannot hold %2-bit pixels")
                                              .arg(compression)
                                              .arg(bitCount));
    }
    bool topDown = false;
    if (height < 0) {
        if (height == std::numeric_limits<qint32>::min())
            return fail(BmpError::NotBmp, QStringLiteral("invalid height %1").arg(height));
        topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0)
        return fail(
            BmpError::NotBmp,
            QStringLiteral("invalid size %1 x %2").arg(width).arg(topDown ? -height : height));
    if (topDown && (compression == kRle4 || compression == kRle8))
        return fail(BmpError::NotBmp, QStringLiteral("a compressed bitmap cannot be top-down"));

    qint64 colours = 0;
    if (bitCount <= 8) {
        colours = qint64(1) << bitCount;
        if (!core && colorsUsed) {
            if (colorsUsed > quint32(colours))
                return fail(BmpError::NotBmp,
                            QStringLiteral("a colour table of %1 entries for %2-bit pixels")
                                .arg(colorsUsed)
                                .arg(bitCount));
            colours = colorsUsed;
        }
    } else if (!core) {
        if (colorsUsed > (1u << 24))
            return fail(BmpError::NotBmp,
                        QStringLiteral("a colour table of %1 entries").arg(colorsUsed));
        colours = colorsUsed; // an optional optimisation table
    }
    const qint64 natural = scene::bmpTableEnd(headerSize, compression, colours);
    if (natural > size)
        return fail(BmpError::Truncated,
                    QStringLiteral("truncated inside the colour table (%1 of %2 bytes)")
                        .arg(size)
                        .arg(natural));
    if (headersOnly && (natural > b.size() || compression == kRle4 || compression == kRle8)) {
        m_needsWhole = true;
        return false;
    }

    // Pixel rows: at the offset the file header names when it is plausible,
    // otherwise directly after the colour table (a header that lies).
    qint64 pixelStart = natural;
    qint64 pixelBytes = 0;
    const bool rle = compression == kRle4 || compression == kRle8;
    if (!rle) {
        const qint64 stride = ((width * bitCount + 31) / 32) * 4;
        if (height > size / stride) // more rows than the file could hold (and no overflow)
            return fail(BmpError::Truncated,
                        QStringLiteral("truncated: %1 x %2 at %3 bits needs more bytes than the "
                                       "file holds")
                            .arg(width)
                            .arg(height)
                            .arg(bitCount));
        const scene::TBmpPixels pixels =
            scene::uncompressedPixels(size, natural, fileOffset, width, height, bitCount);
        pixelStart = pixels.start;
        pixelBytes = stride * height;
        if (!pixels.ok)
            return fail(BmpError::Truncated,
                        QStringLiteral("truncated: %1 x %2 at %3 bits needs %4 bytes of pixels, "
                                       "the file holds %5")
                            .arg(width)
                            .arg(height)
                            .arg(bitCount)
                            .arg(pixelBytes)
                            .arg(qMax<qint64>(0, size - qMax<qint64>(natural, fileOffset))));
    } else {
        if (width * height > kMaxDecodePixels * 4)
            return fail(
                BmpError::Unsupported,
                QStringLiteral("compressed bitmap of %1 x %2 is too large").arg(width).arg(height));
        const scene::TRlePixels pixels =
            scene::rlePixels(reinterpret_cast<const uchar*>(b.constData()), size, natural,
                             fileOffset, sizeImage, compression == kRle4);
        if (!pixels.ok)
            return fail(BmpError::Truncated,
                        pixels.cutShort ? QStringLiteral("truncated inside the compressed pixels")
                                        : QStringLiteral("truncated: no pixel data"));
        pixelStart = pixels.start;
        pixelBytes = pixels.bytes;
    }
    if (natural - h + pixelBytes > std::numeric_limits<int>::max() - kFileHeaderSize)
        return fail(BmpError::Unsupported, QStringLiteral("bitmap too large"));

    m_headerSize = int(headerSize);
    m_width = int(width);
    m_height = int(height);
    m_topDown = topDown;
    m_bitCount = bitCount;
    m_compression = int(compression);
    m_colourCount = int(colours);
    m_paletteEntrySize = core ? 3 : 4;
    if (compression == kBitFields) {
        const scene::TBitMasks masks = scene::storedBitMasks(
            reinterpret_cast<const unsigned char*>(b.constData()) + h, headerSize);
        m_masks[0] = masks.red;
        m_masks[1] = masks.green;
        m_masks[2] = masks.blue;
        m_masks[3] = masks.alpha;
    } else if (bitCount == 16) {
        m_masks[0] = 0x7c00;
        m_masks[1] = 0x03e0;
        m_masks[2] = 0x001f;
    } else if (bitCount == 32) {
        m_masks[0] = 0x00ff0000;
        m_masks[1] = 0x0000ff00;
        m_masks[2] = 0x000000ff;
    }
    m_pixelOffset = int(natural - h);
    const qint64 dibSize = natural - h + pixelBytes;
    m_fileIsEntry =
        pixelStart == natural && b.left(kFileHeaderSize) == bmpFileHeader(dibSize, m_pixelOffset);
    m_headersOnly = headersOnly;
    m_dibSize = dibSize;
    if (!headersOnly) {
        m_dib.reserve(int(dibSize));
        m_dib.append(b.constData() + h, int(natural - h));
        m_dib.append(b.constData() + pixelStart, int(pixelBytes));
    }
    m_error = BmpError::None;
    m_errorMessage.clear();
    return true;
}

QByteArray TBmpFile::pictureEntry() const
{
    if (!isValid())
        return {};
    QByteArray entry = bmpFileHeader(m_dib.size(), m_pixelOffset);
    entry.append(m_dib);
    return entry;
}

} // namespace tlm
