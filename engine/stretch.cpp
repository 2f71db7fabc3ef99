#include "engine/stretch.h"

#include "scenecore/scaling.h"

#include <cstdint>

namespace tlm::engine {

QImage stretched(const QImage& picture, QSize size)
{
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage from = picture.convertToFormat(format);
    QImage to(size, format);
    if (from.isNull() || to.isNull())
        return {};
    scene::stretchPixels(reinterpret_cast<const uint32_t*>(from.constBits()), from.width(),
                         from.height(), size_t(from.bytesPerLine()) / 4,
                         reinterpret_cast<uint32_t*>(to.bits()), to.width(), to.height(),
                         size_t(to.bytesPerLine()) / 4);
    return to;
}

} // namespace tlm::engine
