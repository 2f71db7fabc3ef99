#include "distribute/pictureconversion.h"

#include "design/bmpfile.h"
#include "platform/mediamodule/picturemodule.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QRegularExpression>

namespace tlm {

std::optional<TConversionItem>
pictureConversion(const QString& path, pictures::PictureTarget target, pictures::PictureLimit limit)
{
    QFile file;
    if (path.isEmpty() || !openRegularFile(file, path) || file.peek(2) == "BM" ||
        file.size() > TBmpFile::kMaxFileSize)
        return std::nullopt;
    // A photo stored as it is needs only its headers and end read here.
    const QByteArray bytes = readAllBytes(file);
    TPictureHeaders headers;
    QString error;
    const TPictureModule& module = pictureModule();
    if (bytes.isEmpty() || !module.readHeaders(bytes, path, &headers, &error))
        return std::nullopt;
    const QSize size = headers.size;
    if (pictures::inBaseline(target, headers.kind) &&
        pictures::fitsLimit(size.width(), size.height(), limit))
        return std::nullopt;
    TConversionItem item;
    item.source = path;
    // The decoder tells whether alpha is there; a JPEG never has it.
    const bool alpha = headers.kind != pictures::PictureKind::Jpeg && module.hasAlpha(bytes, path);
    item.suffix = alpha ? QStringLiteral("png") : QStringLiteral("jpg");
    item.convert = [limit, &module](const QString& source, const QString& converted) {
        module.convert(source, converted, limit);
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
