#include "design/bmppicture.h"

#include "design/bmpfile.h"
#include "platform/errors.h"

namespace tlm {

namespace {

[[noreturn]] void throwCannotDraw(const QString& path)
{
    throw TError(QStringLiteral("%1: the picture cannot be drawn").arg(path));
}

} // namespace

QImage readBmpPicture(const QString& path)
{
    TBmpFile bmp;
    if (!bmp.load(path))
        throw TError(bmp.errorMessage());
    QImage image = bmp.toImage();
    if (image.isNull())
        throwCannotDraw(path);
    return image;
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

} // namespace tlm
