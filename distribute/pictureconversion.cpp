#include "distribute/pictureconversion.h"

#include "design/storedpicture.h"
#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace tlm {

namespace {

bool readPictureBytes(const QString& path, QByteArray* bytes)
{
    QFile file;
    if (!openRegularFile(file, path) || file.size() > TBmpFile::kMaxFileSize)
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

void convertPicture(const QString& source, const QString& target, pictures::PictureLimit limit)
{
    QByteArray bytes;
    if (!readPictureBytes(source, &bytes))
        throwCannotOpen(source);
    TStoredPicture picture;
    if (!picture.loadFromData(bytes, source))
        throw TError(picture.errorMessage());
    QSize size = picture.size();
    if (!limit.unlimited()) {
        const pictures::FittedSize f = pictures::fitWithin(size.width(), size.height(), limit);
        size = QSize(int(f.width), int(f.height));
    }
    const QImage image = picture.decode(size);
    if (image.isNull())
        throw TError(picture.errorMessage());
    const bool alpha = image.hasAlphaChannel();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throwCannotCreate(target, file.errorString());
    QImageWriter writer(&file, alpha ? "png" : "jpeg");
    if (!alpha)
        writer.setQuality(pictures::kConvertedJpegQuality);
    if (!writer.write(alpha ? image : image.convertToFormat(QImage::Format_RGB32)) ||
        !file.commit())
        throwCannotCreate(target, writer.errorString());
}

} // namespace

std::optional<TConversionItem>
pictureConversion(const QString& path, pictures::PictureTarget target, pictures::PictureLimit limit)
{
    QFile file;
    if (path.isEmpty() || !openRegularFile(file, path) || file.peek(2) == "BM" ||
        file.size() > TBmpFile::kMaxFileSize)
        return std::nullopt;
    // A photo stored as it is needs only its headers and end read here.
    const QByteArray bytes = readAllBytes(file);
    TStoredPicture picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes, path))
        return std::nullopt;
    const QSize size = picture.size();
    if (pictures::inBaseline(target, picture.kind()) &&
        pictures::fitsLimit(size.width(), size.height(), limit))
        return std::nullopt;
    TConversionItem item;
    item.source = path;
    // The decoder tells whether alpha is there; a JPEG never has it.
    const bool alpha = picture.kind() != pictures::PictureKind::Jpeg &&
                       picture.decode(QSize(64, 64)).hasAlphaChannel();
    item.suffix = alpha ? QStringLiteral("png") : QStringLiteral("jpg");
    item.convert = [limit](const QString& source, const QString& converted) {
        convertPicture(source, converted, limit);
    };
    return item;
}

bool parsePictureLimit(const QString& text, pictures::PictureLimit* limit)
{
    if (text == QLatin1String("original")) {
        *limit = pictures::PictureLimit{};
        return true;
    }
    static const QRegularExpression form(QStringLiteral("^([1-9][0-9]{0,5})x([1-9][0-9]{0,5})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    *limit = pictures::PictureLimit{m.captured(1).toInt(), m.captured(2).toInt()};
    return true;
}

} // namespace tlm
