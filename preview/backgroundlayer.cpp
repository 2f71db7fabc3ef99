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
    fillSwatch();
    RefreshSurfaces();
}

void TBackgroundLayer::setBgSpeed(int value)
{
    m_BgSpeed = value;
    m_TransitionTimer.setInterval(value);
}

void TBackgroundLayer::setBg1Image(const TPicture& value)
{
    m_Bg1Holder.setPicture(value);
    m_Bg1Holder.setAutoSize(m_Bg1AutoSize);
}

void TBackgroundLayer::setBg1Center(bool value)
{
    m_Bg1Center = value;
    applyBg1Center();
}

void TBackgroundLayer::applyBg1Center()
{
    if (!m_Bg1Center)
        return;
    setBg1Left(centredOffset(width(), m_Bg1Width));
    setBg1Top(centredOffset(height(), m_Bg1Height));
}

void TBackgroundLayer::setBg1AutoSize(bool value)
{
    m_Bg1AutoSize = value;
    // Whatever was written, the holder takes its picture's size once.
    m_Bg1Holder.setAutoSize(true);
    m_Bg1Width = m_Bg1Holder.width();
    m_Bg1Height = m_Bg1Holder.height();
    applyBg1Center();
}

void TBackgroundLayer::setBg1Left(int value)
{
    m_Bg1Left = value;
    m_Bg1Holder.setLeft(value);
}

void TBackgroundLayer::setBg1Top(int value)
{
    m_Bg1Top = value;
    m_Bg1Holder.setTop(value);
}

void TBackgroundLayer::setBg1Width(int value)
{
    m_Bg1Width = value;
    m_Bg1Holder.setWidth(value);
    applyBg1Center();
}

void TBackgroundLayer::setBg1Height(int value)
{
    m_Bg1Height = value;
    m_Bg1Holder.setHeight(value);
    applyBg1Center();
}

void TBackgroundLayer::setBg2Image(const TPicture& value)
{
    m_Bg2Holder.setPicture(value);
    setBg2AutoSize(m_Bg2AutoSize);
    applyBg2Center();
}

void TBackgroundLayer::setBg2Center(bool value)
{
    m_Bg2Center = value;
    applyBg2Center();
}

void TBackgroundLayer::applyBg2Center()
{
    if (!m_Bg2Center)
        return;
    setBg2Left(centredOffset(width(), m_Bg2Width));
    setBg2Top(centredOffset(height(), m_Bg2Height));
}

void TBackgroundLayer::setBg2AutoSize(bool value)
{
    m_Bg2AutoSize = value;
    m_Bg2Holder.setAutoSize(true);
    m_Bg2Width = m_Bg2Holder.width();
    m_Bg2Height = m_Bg2Holder.height();
    applyBg2Center();
}

void TBackgroundLayer::setBg2Left(int value)
{
    m_Bg2Left = value;
    m_Bg2Holder.setLeft(value);
}

void TBackgroundLayer::setBg2Top(int value)
{
    m_Bg2Top = value;
    m_Bg2Holder.setTop(value);
}

void TBackgroundLayer::setBg2Width(int value)
{
    m_Bg2Width = value;
    m_Bg2Holder.setWidth(value);
    applyBg2Center();
}

void TBackgroundLayer::setBg2Height(int value)
{
    m_Bg2Height = value;
    m_Bg2Holder.setHeight(value);
    applyBg2Center();
}

// ---- Drawing ----

bool TBackgroundLayer::sizeSurfaces()
{
    const int w = width();
    const int h = height();
    m_ScreenSurface.setSize(w, h);
    m_FrameSurface.setSize(w, h);
    m_BackgroundSurface.setSize(w, h);
    const QSize nextSize(m_NextSurface.width(), m_NextSurface.height());
    m_NextSurface.setSize(w, h);
    return nextSize != QSize(m_NextSurface.width(), m_NextSurface.height());
}

void TBackgroundLayer::fillSwatch()
{
    m_ColourSwatch.fill(m_BgColor);
}

void TBackgroundLayer::DrawBackground()
{
    if (m_Bg1Scale != TPictureScale::AsPlaced) {
        drawScaledPicture(m_BackgroundSurface, m_ColourSwatch, m_Bg1Holder.picture(), m_Bg1Scale);
        return;
    }
    drawPlacedPicture(m_BackgroundSurface, m_ColourSwatch, m_Bg1Holder.picture(), m_Bg1Left,
                      m_Bg1Top, m_Bg1Width, m_Bg1Height);
}

void TBackgroundLayer::DrawNextBackground()
{
    if (m_Bg2Scale != TPictureScale::AsPlaced) {
        drawScaledPicture(m_NextSurface, m_ColourSwatch, m_Bg2Holder.picture(), m_Bg2Scale);
        return;
    }
    drawPlacedPicture(m_NextSurface, m_ColourSwatch, m_Bg2Holder.picture(), m_Bg2Left, m_Bg2Top,
                      m_Bg2Width, m_Bg2Height);
}

void TBackgroundLayer::ComposeFrame()
{
    if (m_NeedsInit) {
        m_NeedsInit = false;
        sizeSurfaces();
        DrawBackground();
    }
    drawFrameBackground(m_FrameSurface, m_BgVisible, m_BackgroundSurface, m_ColourSwatch);
    DrawOverlay(m_FrameSurface);
    m_ScreenSurface.copyRect(QRect(0, 0, width(), height()), m_FrameSurface, QPoint(0, 0),
                             TCopyMode::SrcCopy);
    ++m_frameCount;
    if (isVisible())
        update();
}

void TBackgroundLayer::StartUp()
{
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
    const bool seen =
        !top->isVisible() || (isVisible() && !hiddenByWindowSystem && !top->isMinimized());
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
