#include "engine/enginewindow.h"

#include <QPaintEvent>
#include <QPainter>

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
    for (const QRect& r : event->region())
        p.drawImage(r.topLeft(), frame, r);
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
