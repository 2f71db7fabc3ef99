#include "design/bmppicture.h"

#include "design/bmpfile.h"
#include "platform/errors.h"

namespace tlm {

namespace {
QString cannotBeDrawn(const QString& path)
{
    return QStringLiteral("%1: the picture cannot be drawn").arg(path);
}
} // namespace

QImage readBmpPicture(const QString& path)
{
    TBmpFile bmp;
    if (!bmp.load(path))
        throw TError(bmp.errorMessage());
    QImage image = bmp.toImage();
    if (image.isNull())
        throw TError(cannotBeDrawn(path));
    return image;
}

QSize readBmpPictureSize(const QString& path)
{
    TBmpFile bmp;
    if (!bmp.load(path))
        throw TError(bmp.errorMessage());
    // What decoding refuses besides a bad file: more pixels than it draws.
    if (!bmp.isValid() || qint64(bmp.width()) * bmp.height() > TBmpFile::kMaxDecodePixels)
        throw TError(cannotBeDrawn(path));
    return QSize(bmp.width(), bmp.height());
}

} // namespace tlm
