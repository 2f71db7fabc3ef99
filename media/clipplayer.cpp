#include "media/clipplayer.h"

#include <algorithm>
#include <cmath>

namespace tlm {

namespace {
// How soon to look again when the decoder has not yet delivered a due frame.
constexpr int kRetryMs = 4;
// How long a running clip waits for its first frame again when it loops.
constexpr int kRestartWaitMs = 500;
} // namespace

TClipPlayer::TClipPlayer(QObject* parent)
    : TClipPlayback(parent)
{
}

TClipPlayer::~TClipPlayer() = default;

void TClipPlayer::setFrameSize(const QSize& size)
{
    m_size = boundedFrameSize(size);
}

void TClipPlayer::open(const TMediaSource& source)
{
    close();
    m_clip.open(source, m_size);
    m_atEnd = false;
    m_clock.setNow(0);
    qint64 pts = 0;
    if (m_clip.peek(-1, &pts)) {
        m_currentPts = pts;
        showFrame(m_clip.take());
    }
}

void TClipPlayer::close()
{
    stop();
    m_clip.close();
    m_current = QImage();
    m_currentPts = 0;
    m_clock.setNow(0);
    m_atEnd = false;
}

void TClipPlayer::play()
{
    if (!m_clip.isOpen() || m_clock.isPlaying())
        return;
    if (m_atEnd)
        restartFromFirstFrame();
    m_clock.start();
    tick();
}

void TClipPlayer::stop()
{
    if (m_clock.stop())
        m_tickTimer.stop();
}

void TClipPlayer::restartFromFirstFrame()
{
    m_clip.rewind();
    m_atEnd = false;
    m_clock.setNow(0);
    qint64 pts = 0;
    // A running clip does not hold the window for long: its first frame
    // shows when it comes if not at once.
    if (m_clip.peek(m_clock.isManual() ? -1 : kRestartWaitMs, &pts)) {
        m_currentPts = pts;
        showFrame(m_clip.take());
    }
}

void TClipPlayer::tick()
{
    if (!m_clock.isPlaying())
        return;
    if (showDue(m_clock.now()))
        restartFromFirstFrame();
    if (!m_clock.isManual())
        schedule(m_clock.now());
}

bool TClipPlayer::showDue(qint64 now)
{
    // On the manual clock a step waits for the decoder, so it shows exactly
    // the frame that is due.
    QImage image;
    qint64 pts = 0;
    if (m_clip.takeDue(now, m_clock.isManual() ? -1 : 0, &image, &pts, &m_dropped)) {
        m_currentPts = pts;
        showFrame(std::move(image));
    }
    return m_clip.atEnd() && now >= m_currentPts + m_clip.frameDurationMs();
}

void TClipPlayer::schedule(qint64 now)
{
    qint64 due = now + kRetryMs;
    qint64 pts = 0;
    if (m_clip.peek(0, &pts))
        due = pts;
    else if (m_clip.atEnd())
        due = m_currentPts + m_clip.frameDurationMs();
    m_tickTimer.start(int(std::clamp<qint64>(due - now, 1, 1000)));
}

void TClipPlayer::showFrame(QImage image)
{
    if (m_size.isValid() && !image.isNull() && image.size() != m_size)
        image = image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_current = std::move(image);
    ++m_shown;
    Q_EMIT frameChanged();
}

} // namespace tlm
