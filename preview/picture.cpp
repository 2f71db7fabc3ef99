#include "preview/picture.h"

#include "platform/errors.h"
#include "scenecore/alpha.h"

namespace tlm {

TPicture::TPicture(const QImage& bitmap)
    : m_bitmap(bitmap.isNull() || bitmap.format() == QImage::Format_RGB32 ? bitmap
               : hasVisibleAlpha(bitmap)
                   ? bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                   : bitmap.convertToFormat(QImage::Format_RGB32))
{
}

bool hasVisibleAlpha(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    return scene::hasVisibleAlpha(reinterpret_cast<const uint32_t*>(argb.constBits()), argb.width(),
                                  argb.height(), size_t(argb.bytesPerLine()) / 4);
}

TPicture TPicture::fromGraphic(const QPicture& graphic)
{
    TPicture picture;
    picture.m_graphic = graphic;
    picture.m_isGraphic = true;
    return picture;
}

QSize TPicture::size() const
{
    if (m_isGraphic)
        return m_graphic.boundingRect().size();
    return m_bitmap.size();
}

const QImage& TPicture::drawable() const
{
    if (m_isGraphic)
        throw TError(QStringLiteral("Can only modify an image if it contains a bitmap"));
    return m_bitmap;
}

void TPictureHolder::setPicture(const TPicture& picture)
{
    m_picture = picture;
    followPicture();
}

void TPictureHolder::setAutoSize(bool on)
{
    m_autoSize = on;
    followPicture();
}

void TPictureHolder::followPicture()
{
    // An empty picture has no size to follow: after a 64 x 48 logo is replaced by an empty one,
    // the holder stays 64 x 48.
    if (!m_autoSize || m_picture.isEmpty())
        return;
    const QSize size = m_picture.size();
    m_width = size.width();
    m_height = size.height();
}

} // namespace tlm
