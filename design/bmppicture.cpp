#include "design/bmppicture.h"

#include "design/bmpfile.h"
#include "platform/errors.h"

namespace tlm {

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

} // namespace tlm
