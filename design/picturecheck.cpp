// The sizes of pictures, checked without Qt Gui: a BMP here from its
// headers, any other kind by the picture module.
#include "design/bmppicture.h"
#include "design/picturefile.h"

#include "design/bmpfile.h"
#include "platform/errors.h"
#include "platform/mediamodule/picturemodule.h"
#include "platform/regularfile.h"

#include <QFile>

namespace tlm {

void throwCannotDraw(const QString& path)
{
    throw TError(QStringLiteral("%1: the picture cannot be drawn").arg(path));
}

QSize readBmpPictureSize(const QString& path)
{
    TBmpFile bmp;
    if (!bmp.loadHeaders(path))
        throw TError(bmp.errorMessage());
    // A valid file decodes unless it has more pixels than toImage() takes.
    if (qint64(bmp.width()) * bmp.height() > TBmpFile::kMaxDecodePixels)
        throwCannotDraw(path);
    return QSize(bmp.width(), bmp.height());
}

QSize readPictureSize(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path) || file.size() == 0 || file.size() > TBmpFile::kMaxFileSize ||
        file.peek(2) == "BM")
        return readBmpPictureSize(path);
    const QByteArray bytes = readAllBytes(file);
    if (bytes.isEmpty())
        throw TError(QStringLiteral("%1: cannot read the file").arg(path));
    return pictureModule().pictureSize(bytes, path);
}

void checkPictureFile(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path) || file.size() == 0 || file.size() > TBmpFile::kMaxFileSize ||
        file.peek(2) == "BM") {
        // readBmpPicture()'s checks; toImage() refuses only what has too
        // many pixels.
        TBmpFile bmp;
        if (!bmp.load(path))
            throw TError(bmp.errorMessage());
        if (qint64(bmp.width()) * bmp.height() > TBmpFile::kMaxDecodePixels)
            throwCannotDraw(path);
        return;
    }
    file.close();
    pictureModule().checkPicture(path);
}

} // namespace tlm
