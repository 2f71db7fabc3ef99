#include "preview/backgroundlayer.h"

#include "preview/motion.h"
#include "preview/transition.h"

#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>

namespace tlm {

TBackgroundLayer::TBackgroundLayer(const TLayerVariant& variant, QWidget* parent)
    : QWidget(parent)
    , m_variant(variant)
    , m_ColourSwatch(kSwatchSize, kSwatchSize, QImage::Format_RGB32)
    , m_StartupTimer(this)
    , m_TransitionTimer(this)
    , m_MotionTimer(this)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_BgColor);
    setPalette(pal);
    m_ColourSwatch.fill(m_BgColor);

    m_TransitionTimer.setEnabled(false);
    m_TransitionTimer.setInterval(m_BgSpeed);
    // The tick looks at the visibility first: a layer found unseen holds its timers and skips this
    // step.
    m_TransitionTimer.setOnTimer([this] {
        if (!followScreen())
            TransitionTick();
    });
    m_MotionTimer.setEnabled(false);
    m_MotionTimer.setInterval(m_motionInterval);
    m_MotionTimer.setOnTimer([this] {
        if (!followScreen())
            MotionTick();
    });
    m_StartupTimer.setInterval(kStartupInterval);
    m_StartupTimer.setOnTimer([this] { StartUp(); });
    m_StartupTimer.setEnabled(true);
}

TBackgroundLayer::~TBackgroundLayer() = default;

// ---- Properties ----

void TBackgroundLayer::setBgVisible(bool value)
{
    m_BgVisible = value;
    ComposeFrame();
}

// Writing true during a wipe is ignored as well, so its counters are not reset midway;
// TransitionTick clears the flag at the end.
void TBackgroundLayer::setBgEnabled(bool value)
{
    // A running transition cannot be stopped by the host.
    if (value && !m_BgEnabled)
        startTransition();
}

void TBackgroundLayer::startTransition()
{
    DrawNextBackground();
    m_WipeX = 0;
    m_WipeY = 0;
    // Latched for the whole wipe: a BgEffect written meanwhile counts from the next transition.
    m_ActiveEffect = m_BgEffect;
    m_BgEnabled = true;
    m_TransitionTimer.setInterval(m_BgSpeed);
    m_TransitionTimer.setEnabled(true);
}

void TBackgroundLayer::setBgColor(const QColor& value)
{
    m_BgColor = value;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_BgColor);
    setPalette(pal);
    // Needed although RefreshSurfaces fills the swatch too: before the first frame that method
    // returns early, and the first compose draws with this swatch.
    fillSwatch();
    RefreshSurfaces();
}

void TBackgroundLayer::setBgSpeed(int value)
{
    m_BgSpeed = value;
    m_TransitionTimer.setInterval(value);
}

// ---- The two picture slots ----

void TBackgroundLayer::setBg1Image(const TPicture& value)
{
    m_Bg1.holder.setPicture(value);
    m_Bg1.holder.setAutoSize(m_Bg1.autoSize);
}

void TBackgroundLayer::setBg2Image(const TPicture& value)
{
    m_Bg2.holder.setPicture(value);
    setAutoSize(m_Bg2, m_Bg2.autoSize);
    applyCenter(m_Bg2);
}

void TBackgroundLayer::setCenter(TBackgroundSlot& slot, bool value)
{
    slot.center = value;
    applyCenter(slot);
}

void TBackgroundLayer::applyCenter(TBackgroundSlot& slot)
{
    if (!slot.center)
        return;
    setLeft(slot, centredOffset(width(), slot.width));
    setTop(slot, centredOffset(height(), slot.height));
}

void TBackgroundLayer::setAutoSize(TBackgroundSlot& slot, bool value)
{
    slot.autoSize = value;
    // Whatever was written, the holder takes its picture's size once.
    slot.holder.setAutoSize(true);
    slot.width = slot.holder.width();
    slot.height = slot.holder.height();
    applyCenter(slot);
}

void TBackgroundLayer::setLeft(TBackgroundSlot& slot, int value)
{
    slot.left = value;
    slot.holder.setLeft(value);
}

void TBackgroundLayer::setTop(TBackgroundSlot& slot, int value)
{
    slot.top = value;
    slot.holder.setTop(value);
}

void TBackgroundLayer::setWidth(TBackgroundSlot& slot, int value)
{
    slot.width = value;
    slot.holder.setWidth(value);
    applyCenter(slot);
}

void TBackgroundLayer::setHeight(TBackgroundSlot& slot, int value)
{
    slot.height = value;
    slot.holder.setHeight(value);
    applyCenter(slot);
}

// ---- Drawing ----

bool TBackgroundLayer::sizeSurfaces()
{
    const int w = width();
    const int h = height();
    m_ScreenSurface.setSize(w, h);
    m_FrameSurface.setSize(w, h);
    m_BackgroundSurface.setSize(w, h);
    // Taken before setSize so that the surface is compared with itself: growing from 200 x 100 to
    // 300 x 100 gives true, a repeat false.
    const QSize nextSize(m_NextSurface.width(), m_NextSurface.height());
    m_NextSurface.setSize(w, h);
    return nextSize != QSize(m_NextSurface.width(), m_NextSurface.height());
}

void TBackgroundLayer::fillSwatch()
{
    m_ColourSwatch.fill(m_BgColor);
}

void TBackgroundLayer::drawSlot(TSurface& surface, const TBackgroundSlot& slot)
{
    if (slot.scale != TPictureScale::AsPlaced) {
        drawScaledPicture(surface, m_ColourSwatch, slot.holder.picture(), slot.scale);
        return;
    }
    drawPlacedPicture(surface, m_ColourSwatch, slot.holder.picture(), slot.left, slot.top,
                      slot.width, slot.height);
}

void TBackgroundLayer::DrawBackground()
{
    drawSlot(m_BackgroundSurface, m_Bg1);
}

void TBackgroundLayer::DrawNextBackground()
{
    drawSlot(m_NextSurface, m_Bg2);
}

void TBackgroundLayer::ComposeFrame()
{
    // A BgVisible write can compose before StartUp has run, so the first frame prepares its own
    // surfaces.
    if (m_NeedsInit) {
        m_NeedsInit = false;
        sizeSurfaces();
        DrawBackground();
    }
    drawFrameBackground(m_FrameSurface, m_BgVisible, m_BackgroundSurface, m_ColourSwatch);
    DrawOverlay(m_FrameSurface);
    m_ScreenSurface.copyRect(QRect(0, 0, width(), height()), m_FrameSurface, QPoint(0, 0),
                             TCopyMode::SrcCopy);
    // A hidden control still composes and counts its frames; only the repaint request is left out.
    ++m_frameCount;
    if (isVisible())
        update();
}

void TBackgroundLayer::StartUp()
{
    // Stopped first, so the startup timer fires once.
    m_StartupTimer.setEnabled(false);
    sizeSurfaces();
    fillSwatch();
    DrawBackground();
    DrawNextBackground();
    ComposeFrame();
    StartUpDone();
}

void TBackgroundLayer::RefreshSurfaces()
{
    if (m_NeedsInit)
        return;
    // The surfaces follow a resized control; a next surface that had to be
    // made anew is redrawn rather than left black.
    const bool nextRemade = sizeSurfaces();
    fillSwatch();
    DrawBackground();
    if (m_variant.refreshDrawsNext || nextRemade)
        DrawNextBackground();
    ComposeFrame();
}

void TBackgroundLayer::TransitionTick()
{
    if (m_NeedsInit)
        return;
    if (transitionStep(wipeKindOfEffect(m_ActiveEffect), width(), height(), m_WipeX, m_WipeY,
                       m_BackgroundSurface, m_NextSurface)) {
        m_TransitionTimer.setEnabled(false);
        m_BgEnabled = false;
        DoBgTransEnd();
    }
    if (m_BgSpeed < m_motionInterval || (m_variant.composeTransitionWhileStill && !m_motionEnabled))
        ComposeFrame();
}

void TBackgroundLayer::MotionTick()
{
    if (m_NeedsInit)
        return;
    MotionStep();
    // The counterpart of the rule in TransitionTick: during a faster wipe this tick only moves the
    // overlay, and equal intervals compose here.
    if (!m_BgEnabled || m_BgSpeed >= m_motionInterval)
        ComposeFrame();
}

void TBackgroundLayer::DoBgTransEnd()
{
    if (m_OnBgTransEnd)
        m_OnBgTransEnd(this);
}

void TBackgroundLayer::setMotionInterval(int ms)
{
    // Stored as well as passed on, because both ticks compare it with BgSpeed.
    m_motionInterval = ms;
    m_MotionTimer.setInterval(ms);
}

void TBackgroundLayer::enableMotion(bool enabled)
{
    m_motionEnabled = enabled;
    m_MotionTimer.setInterval(m_motionInterval);
    m_MotionTimer.setEnabled(enabled);
}

void TBackgroundLayer::paintEvent(QPaintEvent* event)
{
    // Only the last composed frame is shown; before the first one the
    // control's own colour (the auto-filled window background) shows.
    if (m_ScreenSurface.image().isNull())
        return;
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), m_ScreenSurface.image(), event->rect());
}

// ---- Holding while unseen ----

bool TBackgroundLayer::followScreen(bool hiddenByWindowSystem)
{
    const QWidget* top = window();
    // A window not shown at all counts as seen, so its timers go on; a layer hidden inside a shown
    // window, or in a minimised one, is held.
    const bool seen =
        !top->isVisible() || (isVisible() && !hiddenByWindowSystem && !top->isMinimized());
    // No change, for example seen and not held: heldChanged is raised only when the state flips.
    if (seen == !m_held)
        return m_held;
    m_held = !seen;
    m_StartupTimer.setHeld(m_held);
    m_TransitionTimer.setHeld(m_held);
    m_MotionTimer.setHeld(m_held);
    heldChanged(m_held);
    return m_held;
}

void TBackgroundLayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScreen();
}

void TBackgroundLayer::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window's widgets get a hide event from the window system
    // but still count as visible.
    followScreen(event->spontaneous());
}

} // namespace tlm
