#include "design/storedpicture.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

namespace tlm {

namespace {

using pictures::PictureKind;

QString kindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bmp:
        return QStringLiteral("BMP");
    case PictureKind::Png:
        return QStringLiteral("PNG");
    case PictureKind::Jpeg:
        return QStringLiteral("JPEG");
    case PictureKind::Gif:
        return QStringLiteral("GIF");
    case PictureKind::Tiff:
        return QStringLiteral("TIFF");
    case PictureKind::WebP:
        return QStringLiteral("WebP");
    case PictureKind::Heif:
        return QStringLiteral("HEIC/AVIF");
    case PictureKind::Unknown:
        break;
    }
    return QStringLiteral("picture");
}

// Qt's name of a kind whose reader is one plugin (or built in); empty for a
// kind Qt knows under several names.
QByteArray qtFormatName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Png:
        return "png";
    case PictureKind::Jpeg:
        return "jpeg";
    case PictureKind::Gif:
        return "gif";
    case PictureKind::Tiff:
        return "tiff";
    case PictureKind::WebP:
        return "webp";
    default:
        return {};
    }
}

// Sets `reader` on `buffer` with the reader of `kind` alone, when this system
// has one: Qt's guess from the content would load every image plugin to ask
// each. Otherwise the guess, as a file of no kind gets.
void aimReader(QImageReader& reader, QBuffer& buffer, PictureKind kind)
{
    const QByteArray format = qtFormatName(kind);
    if (!format.isEmpty()) {
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
        if (reader.canRead())
            return;
        buffer.seek(0);
    }
    reader.setFormat(QByteArray());
    reader.setAutoDetectImageFormat(true);
    reader.setDevice(&buffer);
}

quint8 byteAt(const QByteArray& b, qsizetype i)
{
    return quint8(b[i]);
}

// Whether an end marker (FF D9) starts at `from` or later. Searched from the
// end, where a whole file has it, so a check reads the file's last bytes,
// not all of its image data.
bool hasEndMarkerFrom(const QByteArray& b, qsizetype from)
{
    for (qsizetype i = b.size() - 2; i >= from && i >= 0; --i) {
        if (byteAt(b, i) == 0xff && byteAt(b, i + 1) == 0xd9)
            return true;
    }
    return false;
}

// Whether a JPEG's image data is followed by its end marker. libjpeg makes
// up the missing rows of a cut file with a mere warning; a cut photo must be
// refused, not shown half grey. The walk steps over the header segments (a
// thumbnail inside them has end markers of its own) to the first scan.
bool jpegHasEnd(const QByteArray& b)
{
    qsizetype at = 2;
    while (at + 4 <= b.size()) {
        if (byteAt(b, at) != 0xff)
            return false;
        const quint8 marker = byteAt(b, at + 1);
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { // no length of their own
            at += 2;
            continue;
        }
        const qsizetype length = (qsizetype(byteAt(b, at + 2)) << 8) | byteAt(b, at + 3);
        if (marker == 0xda) // start of scan: the end marker must follow somewhere
            return hasEndMarkerFrom(b, at + 2 + length);
        at += 2 + length;
    }
    return false;
}

// Whether a PNG's chunks run whole up to its end chunk; Qt's reader gives
// the rows it could read of a cut file without a word.
bool pngHasEnd(const QByteArray& b)
{
    qsizetype at = 8;
    while (at + 12 <= b.size()) {
        const qsizetype length = (qsizetype(byteAt(b, at)) << 24) |
                                 (qsizetype(byteAt(b, at + 1)) << 16) |
                                 (qsizetype(byteAt(b, at + 2)) << 8) | byteAt(b, at + 3);
        if (b.mid(at + 4, 4) == "IEND")
            return true;
        at += 12 + length;
    }
    return false;
}

} // namespace

bool TStoredPicture::fail(const QString& cause) const
{
    m_errorMessage = m_source.isEmpty() ? cause : QStringLiteral("%1: %2").arg(m_source, cause);
    return false;
}

bool TStoredPicture::loadFromData(const QByteArray& bytes, const QString& source)
{
    *this = TStoredPicture();
    m_bytes = bytes;
    m_source = source;
    m_kind = pictures::sniffPictureKind(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                        size_t(bytes.size()));
    // BMP, and what is nothing at all, go to our own reader and its messages.
    if (m_kind == PictureKind::Bmp || bytes.isEmpty()) {
        if (!m_bmp.loadFromData(bytes))
            return fail(m_bmp.errorMessage());
        m_kind = PictureKind::Bmp;
        m_size = m_storedSize = QSize(m_bmp.width(), m_bmp.height());
        m_valid = true;
        return true;
    }
    QBuffer buffer;
    buffer.setData(m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    aimReader(reader, buffer, m_kind);
    if (!reader.canRead()) {
        if (m_kind == PictureKind::Unknown) {
            TBmpFile bmp;
            bmp.loadFromData(bytes);
            return fail(QStringLiteral("%1, nor a picture of another kind (%2)")
                            .arg(bmp.errorMessage(), reader.errorString()));
        }
        return fail(QStringLiteral("a %1 picture, which this system has no reader for or "
                                   "which is damaged (%2)")
                        .arg(kindName(m_kind), reader.errorString()));
    }
    m_storedSize = reader.size();
    if (!m_storedSize.isValid() || m_storedSize.isEmpty())
        return fail(QStringLiteral("the %1 picture tells no size (%2)")
                        .arg(kindName(m_kind), reader.errorString()));
    if (qint64(m_storedSize.width()) * m_storedSize.height() > TBmpFile::kMaxDecodePixels)
        return fail(QStringLiteral("the %1 picture claims %2 x %3 pixels, more than a picture "
                                   "can have (%4)")
                        .arg(kindName(m_kind))
                        .arg(m_storedSize.width())
                        .arg(m_storedSize.height())
                        .arg(TBmpFile::kMaxDecodePixels));
    if (m_kind == PictureKind::Jpeg && !jpegHasEnd(m_bytes))
        return fail(QStringLiteral("the JPEG picture is truncated (its image data has no end)"));
    if (m_kind == PictureKind::Png && !pngHasEnd(m_bytes))
        return fail(QStringLiteral("the PNG picture is truncated (it has no end chunk)"));
    m_turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    m_reoriented = reader.transformation() != QImageIOHandler::TransformationNone;
    m_size = m_turned ? m_storedSize.transposed() : m_storedSize;
    m_valid = true;
    return true;
}

QSize TStoredPicture::heldSize() const
{
    if (isBmp())
        return m_size;
    const pictures::FittedSize f =
        pictures::fitWithin(m_size.width(), m_size.height(), pictures::kHeldPictureLimit);
    return QSize(int(f.width), int(f.height));
}

QImage TStoredPicture::decode(QSize bound) const
{
    if (!m_valid)
        return {};
    QSize target = m_size;
    if (bound.isValid() && !bound.isEmpty()) {
        const pictures::FittedSize f = pictures::fitWithin(
            m_size.width(), m_size.height(), pictures::PictureLimit{bound.width(), bound.height()});
        target = QSize(int(f.width), int(f.height));
    }
    return decodePart(target, {});
}

QImage TStoredPicture::decodePart(QSize target, QRect part) const
{
    if (!m_valid)
        return {};
    if (!target.isValid() || target.isEmpty())
        target = m_size;
    if (part == QRect(QPoint(0, 0), target))
        part = QRect();
    QImage image;
    if (isBmp()) {
        image = m_bmp.toImage();
        if (image.isNull()) {
            fail(QStringLiteral("the picture cannot be drawn"));
            return {};
        }
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return part.isNull() ? image : image.copy(part);
    }
    QBuffer buffer;
    buffer.setData(m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    aimReader(reader, buffer, m_kind);
    reader.setAutoTransform(true);
    // Scaling happens before the turn, on the stored sides.
    if (target != m_size)
        reader.setScaledSize(m_turned ? target.transposed() : target);
    // The reader's part is one of the stored picture, before the turn; a
    // turned one is cut after it.
    const bool partRead = !part.isNull() && !m_reoriented;
    if (partRead)
        reader.setScaledClipRect(part);
    image = reader.read();
    if (image.isNull()) {
        fail(QStringLiteral("the %1 picture cannot be decoded (%2)")
                 .arg(kindName(m_kind), reader.errorString()));
        return {};
    }
    image = inSrgb(image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                 : QImage::Format_RGB32));
    if (partRead)
        return image.size() == part.size()
                   ? image
                   : image.scaled(part.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part.isNull() ? image : image.copy(part);
}

QImage inSrgb(QImage image)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace tlm
