#include "preview/videofloat.h"

#include "platform/errorreport.h"
#include "preview/motion.h"

namespace tlm {

namespace {
TBackgroundLayer::TLayerVariant videoVariant()
{
    TBackgroundLayer::TLayerVariant variant;
    variant.refreshDrawsNext = true;
    variant.composeTransitionWhileStill = true;
    return variant;
}
} // namespace

TVideoFloat::TVideoFloat(QWidget* parent)
    : TBackgroundLayer(videoVariant(), parent)
{
    m_VideoPanel = new QWidget(this);
    m_VideoPanel->setObjectName(QStringLiteral("VideoPanel"));
    m_VideoPanel->setAutoFillBackground(true);
    QPalette pal = m_VideoPanel->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_VideoPanel->setPalette(pal);
    m_VideoPanel->setGeometry(m_VideoLeft, m_VideoTop, m_VideoWidth, m_VideoHeight);
    m_VideoPanel->hide();
    m_VideoX = m_VideoLeft;
    m_VideoY = m_VideoTop;
    setMotionInterval(m_VideoSpeed);

    // Attached from the start rather than at start-up, so that a clip shorter
    // than the start-up delay loops as well.
    connect(&m_VideoPlayer, &TVideoPlayer::notify, this,
            [this] { runHandler([this] { LoopVideo(); }); });
    // The movement timer may be off: the clip's own frames look whether
    // anybody can see them.
    connect(&m_VideoPlayer, &TVideoPlayer::frameChanged, this, [this] { followScreen(); });
}

TVideoFloat::~TVideoFloat()
{
    m_Playing = false;
    m_VideoPlayer.close();
}

void TVideoFloat::setVideoFile(const QString& value)
{
    setVideoFile(value, TVideoDecoder());
}

void TVideoFloat::setVideoFile(const QString& value, TVideoDecoder opened)
{
    m_playerFileName.clear();
    m_VideoFile = value;
    if (m_Playing) {
        // Cleared first, so the notice of this stop restarts nothing.
        m_Playing = false;
        m_VideoPlayer.stop();
        m_VideoPlayer.close();
        m_VideoPanel->hide();
        m_playerEnabled = false;
    }
    if (m_VideoFile.isEmpty())
        return;
    m_VideoPanel->resize(m_VideoWidth, m_VideoHeight);
    m_playerFileName = m_VideoFile;
    m_playerEnabled = true;
    m_VideoPlayer.open(m_playerFileName, std::move(opened));
    m_VideoPlayer.setDisplay(m_VideoPanel);
    m_VideoPlayer.setDisplayRect(QRect(0, 0, m_VideoWidth, m_VideoHeight));
    m_VideoPlayer.play();
    m_VideoPanel->show();
    m_Playing = true;
    ComposeFrame();
}

void TVideoFloat::setVideoEnable(bool value)
{
    m_VideoEnable = value;
    setMotionInterval(m_VideoSpeed);
    enableMotion(value);
}

void TVideoFloat::setVideoVisible(bool value)
{
    m_VideoVisible = value;
    m_VideoPanel->setVisible(value);
    if (m_VideoPlayer.isOpen()) {
        m_VideoPlayer.setDisplay(m_VideoPanel);
        applyDisplayRect();
    }
}

void TVideoFloat::setVideoWidth(int value)
{
    m_VideoWidth = value;
    m_VideoPanel->resize(value, m_VideoPanel->height());
    applyDisplayRect();
}

void TVideoFloat::setVideoHeight(int value)
{
    m_VideoHeight = value;
    m_VideoPanel->resize(m_VideoPanel->width(), value);
    applyDisplayRect();
}

void TVideoFloat::setVideoLeft(int value)
{
    m_VideoLeft = value;
    m_VideoPanel->move(value, m_VideoPanel->y());
    applyDisplayRect();
}

void TVideoFloat::setVideoTop(int value)
{
    m_VideoTop = value;
    m_VideoPanel->move(m_VideoPanel->x(), value);
    applyDisplayRect();
}

void TVideoFloat::setVideoStepX(int value)
{
    writeFloatStep(value, m_VideoStepX, m_StepDX);
}

void TVideoFloat::setVideoStepY(int value)
{
    writeFloatStep(value, m_VideoStepY, m_StepDY);
}

void TVideoFloat::setVideoSpeed(int value)
{
    m_VideoSpeed = value;
    setMotionInterval(value);
}

void TVideoFloat::applyDisplayRect()
{
    // A closed player has no display to apply it to.
    if (m_VideoPlayer.isOpen())
        m_VideoPlayer.setDisplayRect(QRect(0, 0, m_VideoWidth, m_VideoHeight));
}

void TVideoFloat::LoopVideo()
{
    if (!m_Playing)
        return;
    // Playing while playing does nothing and raises no further notice, so a
    // late notice of a replaced clip cannot start an endless exchange.
    if (m_VideoPlayer.isPlaying())
        return;
    m_VideoPlayer.play();
    ++m_restartCount;
}

void TVideoFloat::heldChanged(bool held)
{
    m_VideoPlayer.setHeld(held);
}

void TVideoFloat::FloatStep()
{
    const TSurface& screen = ScreenSurface();
    floatAxisStep(m_VideoX, m_StepDX, screen.width() - m_VideoWidth);
    floatAxisStep(m_VideoY, m_StepDY, screen.height() - m_VideoHeight);
}

void TVideoFloat::MotionStep()
{
    FloatStep();
    m_VideoPanel->move(m_VideoPanel->x(), m_VideoY);
    m_VideoPanel->move(m_VideoX, m_VideoPanel->y());
}

} // namespace tlm
