#include "editor/timage.h"

#include "design/picturefile.h"

#include <QPainter>

namespace tlm {

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
}

void TImage::loadFromFile(const QString& path)
{
    setPicture(readPictureFile(path));
}

void TImage::setPicture(const QImage& picture)
{
    m_picture = picture;
    if (m_autoSize)
        adjustSize();
    update();
}

void TImage::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        adjustSize();
}

void TImage::setStretch(bool on)
{
    if (m_stretch == on)
        return;
    m_stretch = on;
    update();
}

void TImage::adjustSize()
{
    resize(m_picture.size());
}

QImage TImage::rendered() const
{
    QImage surface(size(), QImage::Format_ARGB32);
    surface.fill(Qt::transparent);
    if (!m_picture.isNull() && !surface.isNull()) {
        QPainter p(&surface);
        if (m_stretch)
            p.drawImage(rect(), m_picture);
        else
            p.drawImage(0, 0, m_picture);
    }
    return surface;
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    if (m_stretch)
        p.drawImage(rect(), m_picture);
    else
        p.drawImage(0, 0, m_picture);
}

} // namespace tlm
