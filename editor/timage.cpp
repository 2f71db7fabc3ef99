#include "editor/timage.h"

#include "design/picturefile.h"
#include "platform/errors.h"

#include <QPainter>

#include <utility>

namespace tlm {

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
}

void TImage::loadFromFile(const QString& path)
{
    setPicture(readPictureFile(path));
}

void TImage::loadFromFileWhenDrawn(const QString& path)
{
    if (isVisible()) {
        loadFromFile(path);
        return;
    }
    const QSize size = readPictureSize(path);
    m_picture = QImage();
    m_unreadFile = path;
    m_unreadSize = size;
    if (m_autoSize)
        adjustSize();
    update();
}

const QImage& TImage::picture() const
{
    if (!m_unreadFile.isEmpty()) {
        const QString file = std::exchange(m_unreadFile, QString());
        try {
            m_picture = readPictureFile(file);
        } catch (const TError&) {
            m_picture = QImage();
        }
    }
    return m_picture;
}

void TImage::setPicture(const QImage& picture)
{
    m_unreadFile.clear();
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
    resize(m_unreadFile.isEmpty() ? m_picture.size() : m_unreadSize);
}

QImage TImage::rendered() const
{
    QImage surface(size(), QImage::Format_ARGB32);
    surface.fill(Qt::transparent);
    const QImage& shown = picture();
    if (!shown.isNull() && !surface.isNull()) {
        QPainter p(&surface);
        if (m_stretch)
            p.drawImage(rect(), shown);
        else
            p.drawImage(0, 0, shown);
    }
    return surface;
}

void TImage::paintEvent(QPaintEvent*)
{
    const QImage& shown = picture();
    if (shown.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    if (m_stretch)
        p.drawImage(rect(), shown);
    else
        p.drawImage(0, 0, shown);
}

} // namespace tlm
