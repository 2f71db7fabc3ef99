#include "design/picturefile.h"

#include "design/bmppicture.h"
#include "design/storedpicture.h"
#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QImageReader>

namespace tlm {

QImage readPictureFile(const QString& path)
{
    QFile file;
    // What cannot be opened, is empty or is a BMP keeps the BMP reader's
    // rules and messages.
    if (!openRegularFile(file, path) || file.size() == 0 || file.size() > TBmpFile::kMaxFileSize ||
        file.peek(2) == "BM")
        return readBmpPicture(path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TError(QStringLiteral("%1: cannot read the file").arg(path));
    TStoredPicture picture;
    if (!picture.loadFromData(bytes, path))
        throw TError(picture.errorMessage());
    QImage image = picture.decode();
    if (image.isNull())
        throw TError(picture.errorMessage());
    return image;
}

QStringList pictureFileSuffixes()
{
    // The usual names first, then whatever else this machine's plugins read.
    const QList<QByteArray> preferred = {"jpg", "jpeg", "png",  "webp", "gif",
                                         "tif", "tiff", "heic", "heif", "avif"};
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    QStringList suffixes;
    for (const QByteArray& suffix : preferred) {
        if (supported.contains(suffix))
            suffixes << QString::fromLatin1(suffix);
    }
    suffixes << QStringLiteral("bmp");
    return suffixes;
}

QString pictureFileFilter()
{
    QStringList patterns;
    for (const QString& suffix : pictureFileSuffixes())
        patterns << QStringLiteral("*.") + suffix;
    return QStringLiteral("Pictures (%1)|%2")
        .arg(patterns.join(QLatin1Char(' ')), patterns.join(QLatin1Char(';')));
}

QString pictureOpenFilter()
{
    return pictureFileFilter() + QStringLiteral("|Bmp Image *.bmp|*.bmp");
}

} // namespace tlm
