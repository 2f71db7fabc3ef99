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
}

void TEngineWindow::advanceTo(qint64 ms)
{
    const QRegion dirty = m_scene.advanceTo(ms);
    if (!dirty.isEmpty())
        update(dirty);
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
    m_scene.resize(size());
}

} // namespace tlm::engine
