#include "engine/enginewindow.h"

#include "engine/x11presenter.h"

#include <QBackingStore>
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
    m_scene.setVideoFrameListener([this] { Q_EMIT frameWanted(true); });
}

TEngineWindow::~TEngineWindow()
{
    m_scene.dropTarget();
}

void TEngineWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Chosen once the native window exists and before its first paint, so
    // that a presenting window never gets a backing store's pixels.
    if (m_presenterChosen || !isWindow())
        return;
    m_presenterChosen = true;
    m_presenter = TX11Presenter::create(windowHandle());
    if (!m_presenter)
        return;
    setAttribute(Qt::WA_PaintOnScreen);
    m_presenter->setReadyListener([this] {
        if (m_frameHeld) {
            m_frameHeld = false;
            Q_EMIT frameWanted(true);
        }
    });
}

QPaintEngine* TEngineWindow::paintEngine() const
{
    // Painted on screen by the presenter, with no engine of Qt's.
    return m_presenter ? nullptr : QWidget::paintEngine();
}

bool TEngineWindow::targetPresenter()
{
    QImage* image = m_presenter->image(size());
    if (image && m_scene.setTarget(*image))
        return true;
    // The server would not share an image of this size: the backing store
    // shows this window from now on.
    m_scene.dropTarget();
    m_presenter.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    update();
    return false;
}

QImage* TEngineWindow::storeImage() const
{
    QBackingStore* store = isWindow() && isVisible() ? backingStore() : nullptr;
    QPaintDevice* device = store && store->size() == size() ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    const bool plain = format == QImage::Format_RGB32 ||
                       format == QImage::Format_ARGB32_Premultiplied ||
                       format == QImage::Format_ARGB32;
    if (!plain || image->size() != size() || image->devicePixelRatio() != 1.0)
        return nullptr;
    return image;
}

QRegion TEngineWindow::advanceTo(qint64 ms)
{
    if (m_presenter) {
        // Drawing now would change what the server is still reading: this
        // frame is left to the next, asked for once the server is done.
        if (!m_presenter->ready()) {
            m_frameHeld = true;
            return QRegion();
        }
        if (targetPresenter()) {
            const QRegion dirty = m_scene.advanceTo(ms);
            if (!dirty.isEmpty()) {
                m_presenter->put(dirty);
                Q_EMIT flushed(dirty);
            }
            return dirty;
        }
    }
    // A store not yet sized to the window (before its first paint, after a
    // resize) has no pixels to draw into.
    QBackingStore* store = isWindow() && isVisible() ? backingStore() : nullptr;
    if (store && store->size() == size() && store->handle()) {
        // Opened on all of it, as what changes is known only once drawn.
        store->beginPaint(QRegion(rect()));
        QImage* image = storeImage();
        if (image && m_scene.setTarget(*image)) {
            const QRegion dirty = m_scene.advanceTo(ms);
            store->endPaint();
            if (!dirty.isEmpty()) {
                store->flush(dirty);
                Q_EMIT flushed(dirty);
            }
            return dirty;
        }
        store->endPaint();
    }
    m_scene.dropTarget();
    const QRegion dirty = m_scene.advanceTo(ms);
    if (!dirty.isEmpty())
        repaint(dirty);
    return dirty;
}

void TEngineWindow::paintEvent(QPaintEvent* event)
{
    // The window system wants a part back (uncovered, newly shown): redrawn
    // from the scene into the store being painted, or copied from the
    // scene's own frame.
    if (m_presenter) {
        // The image holds the last advance's moment, so redrawing a part of
        // it while the server reads it changes nothing there.
        if (targetPresenter())
            m_presenter->put(m_scene.redraw(event->region()));
        return;
    }
    QImage* image = storeImage();
    if (image && m_scene.setTarget(*image)) {
        // A new store is drawn whole; what lies beyond this paint is flushed
        // by the next.
        const QRegion drawn = m_scene.redraw(event->region());
        if (!(drawn - event->region()).isEmpty())
            update(drawn - event->region());
        return;
    }
    // The frame is composed whole only when it waits for that; the rest of
    // it is as the last advance left it.
    m_scene.dropTarget();
    const QRegion composed = m_scene.redraw(QRegion());
    if (!(composed - event->region()).isEmpty())
        update(composed - event->region());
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
        Q_EMIT frameWanted(false);
}

} // namespace tlm::engine
