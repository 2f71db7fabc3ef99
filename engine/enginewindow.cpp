#include "engine/enginewindow.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace tlm::engine {

TEngineWindow::TEngineWindow(const TEngineDesign& design, QWidget* parent)
    : QWidget(parent)
    , m_scene(design, QSize(320, 240))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QStringLiteral("Tessaloom"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // Video frames come from the player, whenever they are due.
    m_scene.setVideoFrameListener([this] { Q_EMIT frameWanted(); });
}

QRegion TEngineWindow::advanceTo(qint64 ms)
{
    const QRegion dirty = m_scene.advanceTo(ms);
    if (!dirty.isEmpty())
        repaint(dirty);
    return dirty;
}

void TEngineWindow::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QImage& frame = m_scene.frame();
    // A large part (a fade's whole screen) is worth the painter's helper
    // threads; smaller ones (a logo's step, a wipe's band) go in strips of
    // fewer rows than it hands out to them, as waking them costs more than
    // the copy.
    constexpr int kStripRows = 64;
    constexpr qint64 kSharedPixels = 512 * 1024;
    for (const QRect& r : event->region()) {
        if (qint64(r.width()) * r.height() >= kSharedPixels) {
            p.drawImage(r.topLeft(), frame, r);
            continue;
        }
        for (int top = r.top(); top <= r.bottom(); top += kStripRows) {
            const QRect strip(r.left(), top, r.width(), std::min(kStripRows, r.bottom() + 1 - top));
            p.drawImage(strip.topLeft(), frame, strip);
        }
    }
}

void TEngineWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize before = m_scene.size();
    m_scene.resize(size());
    if (m_scene.size() != before)
        Q_EMIT frameWanted();
}

} // namespace tlm::engine
