#include "platform/video/videoplayer.h"

#include "platform/errors.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tlm {

namespace {
// Frames decoded ahead of the clock. At 640 x 480 this is under 8 MB.
constexpr std::size_t kQueueDepth = 6;
// How soon to look again when the decoder has not yet delivered a due frame.
constexpr int kRetryMs = 4;
} // namespace

TVideoPlayer::TVideoPlayer(QObject* parent)
    : TClipPlayback(parent)
{
}

// The worker uses the decoder, queue and mutex, so it must be joined before these members go;
// destroying a joinable std::thread would also end the program.
TVideoPlayer::~TVideoPlayer()
{
    m_tickTimer.stop();
    stopWorker();
    if (m_display)
        m_display->removeEventFilter(this);
}

void TVideoPlayer::open(const QString& path)
{
    close();
    m_fileName = path;
    m_decoder.open(path);
    showFirstFrame();
}

void TVideoPlayer::open(const QString& path, TVideoDecoder opened)
{
    if (!opened.isOpen()) {
        open(path);
        return;
    }
    close();
    m_fileName = path;
    m_decoder = std::move(opened);
    showFirstFrame();
}

void TVideoPlayer::showFirstFrame()
{
    m_open = true;
    m_atEnd = false;
    m_clock.setNow(0);
    TVideoFrame first;
    if (m_decoder.next(first, targetSize())) {
        m_currentPts = first.ptsMs;
        showFrame(std::move(first.image));
    }
    startWorker();
}

void TVideoPlayer::close()
{
    stop();
    m_tickTimer.stop();
    stopWorker();
    m_decoder.close();
    m_open = false;
    m_atEnd = false;
    m_clock.setNow(0);
    m_currentPts = 0;
    m_current = QImage();
    if (m_display) {
        m_display->removeEventFilter(this);
        m_display->update();
    }
    m_display = nullptr;
    m_rect = QRect();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_target = QSize();
}

void TVideoPlayer::play()
{
    if (!m_open)
        throw TError(QStringLiteral("The video device is not open"));
    if (m_clock.isPlaying())
        return;
    if (m_atEnd)
        restartFromFirstFrame();
    m_clock.start();
    tick();
}

void TVideoPlayer::stop()
{
    if (!m_clock.stop())
        return;
    m_tickTimer.stop();
    postNotify(Notify::Aborted);
}

void TVideoPlayer::setHeld(bool held)
{
    if (!m_clock.setHeld(held))
        return;
    // Held, the clock stands where it is; the decoder stops once its few
    // frames ahead are queued.
    if (held)
        m_tickTimer.stop();
    else
        tick();
}

qint64 TVideoPlayer::length() const
{
    return m_decoder.lengthMs();
}

qint64 TVideoPlayer::position() const
{
    if (!m_open)
        return 0;
    if (m_atEnd)
        return length();
    return std::clamp<qint64>(m_clock.now(), 0, length());
}

QSize TVideoPlayer::videoSize() const
{
    return m_open ? m_decoder.frameSize() : QSize();
}

double TVideoPlayer::frameRate() const
{
    return m_decoder.frameRate();
}

void TVideoPlayer::setDisplay(QWidget* window)
{
    if (window == m_display)
        return;
    if (m_display) {
        m_display->removeEventFilter(this);
        m_display->update();
    }
    m_display = window;
    if (m_display) {
        m_display->installEventFilter(this);
        repaintDisplay();
    }
}

void TVideoPlayer::setDisplayRect(const QRect& rect)
{
    // The old rectangle is repainted as well, so that no part of the picture stays behind where
    // the new one does not reach.
    if (m_display)
        m_display->update(m_rect);
    m_rect = rect;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target = targetSize();
    }
    const QSize target = targetSize();
    if (target.isValid() && !m_current.isNull() && m_current.size() != target)
        m_current = m_current.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    repaintDisplay();
}

void TVideoPlayer::resetCounters()
{
    m_shown = 0;
    m_dropped = 0;
}

QSize TVideoPlayer::targetSize() const
{
    return m_rect.isValid() ? boundedFrameSize(m_rect.size()) : QSize();
}

// No worker may be running: assigning to a joinable std::thread ends the program.
void TVideoPlayer::startWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = false;
        m_eof = false;
        m_queue.clear();
        m_target = targetSize();
    }
    m_worker = std::thread([this] { workerLoop(); });
}

void TVideoPlayer::stopWorker()
{
    if (!m_worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
    // Joined without the lock, because the worker needs the mutex to see m_quit; a frame being
    // decoded is finished first.
    m_worker.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_eof = false;
}

void TVideoPlayer::workerLoop()
{
    for (;;) {
        QSize target;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // At the end of the stream the thread does not leave but sleeps here until
            // stopWorker() sets m_quit.
            m_cv.wait(lock, [this] { return m_quit || (!m_eof && m_queue.size() < kQueueDepth); });
            if (m_quit)
                return;
            target = m_target;
        }
        TVideoFrame frame;
        // Decoded without the lock, so that the other thread can take queued frames meanwhile.
        const bool ok = m_decoder.next(frame, target);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (ok)
                m_queue.push_back(std::move(frame));
            else
                m_eof = true;
        }
        m_cv.notify_all();
    }
}

void TVideoPlayer::restartFromFirstFrame()
{
    stopWorker();
    m_decoder.rewind();
    showFirstFrame();
}

void TVideoPlayer::tick()
{
    if (!m_clock.isPlaying() || m_clock.isHeld())
        return;
    const qint64 now = m_clock.now();
    if (showDue(now)) {
        m_clock.stop();
        m_atEnd = true;
        m_clock.setNow(length());
        m_tickTimer.stop();
        postNotify(Notify::Successful);
        return;
    }
    if (!m_clock.isManual())
        schedule(now);
}

bool TVideoPlayer::showDue(qint64 now)
{
    QImage latest;
    bool have = false;
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            while (!m_queue.empty() && m_queue.front().ptsMs <= now) {
                if (have)
                    ++m_dropped;
                latest = std::move(m_queue.front().image);
                m_currentPts = m_queue.front().ptsMs;
                have = true;
                m_queue.pop_front();
            }
            // On the manual clock a step waits for the decoder, so it shows
            // exactly the frame that is due.
            if (m_clock.isManual() && m_queue.empty() && !m_eof) {
                m_cv.notify_all();
                m_cv.wait(lock, [this] { return !m_queue.empty() || m_eof; });
                continue;
            }
            break;
        }
        ended = m_eof && m_queue.empty() && now >= m_currentPts + m_decoder.frameDurationMs();
    }
    m_cv.notify_all();
    if (have)
        showFrame(std::move(latest));
    return ended;
}

void TVideoPlayer::schedule(qint64 now)
{
    qint64 due = now + kRetryMs;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_queue.empty())
            due = m_queue.front().ptsMs;
        else if (m_eof)
            due = m_currentPts + m_decoder.frameDurationMs();
    }
    // With the next frame due at 120 and `now` at 90 the wait is 30 ms. A frame already overdue
    // gets 1 ms, and a long gap is waited out in steps of at most a second.
    m_tickTimer.start(int(std::clamp<qint64>(due - now, 1, 1000)));
}

void TVideoPlayer::showFrame(QImage image)
{
    // Frames decoded ahead of a change of the display size are scaled here.
    const QSize target = targetSize();
    if (target.isValid() && !image.isNull() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_current = std::move(image);
    ++m_shown;
    repaintDisplay();
    Q_EMIT frameChanged();
}

void TVideoPlayer::repaintDisplay()
{
    if (!m_display)
        return;
    if (m_rect.isValid())
        m_display->update(m_rect);
    else
        m_display->update();
}

// Queued, so that receivers run from the event loop after stop() or tick() has returned and may
// open or close the clip themselves.
void TVideoPlayer::postNotify(Notify kind)
{
    QMetaObject::invokeMethod(
        this, [this, kind] { Q_EMIT notify(kind); }, Qt::QueuedConnection);
}

// Paints the current frame in place of the window's own painting; returning true keeps the paint
// event from the window. Without an open clip or a frame the window paints itself.
bool TVideoPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || watched != m_display || !m_open || m_current.isNull())
        return QObject::eventFilter(watched, event);
    QWidget* window = m_display;
    const QRect target = m_rect.isValid() ? m_rect : QRect(QPoint(0, 0), m_current.size());
    QPainter painter(window);
    // Only the area around the picture gets the background, so the picture is not painted over
    // first, which could flicker.
    const QRegion outside = QRegion(static_cast<QPaintEvent*>(event)->rect()) - target;
    for (const QRect& r : outside)
        painter.fillRect(r, window->palette().window());
    // Sizes differ when the rectangle exceeds the decoding limits; the frame is then stretched to
    // fill it.
    if (m_current.size() == target.size())
        painter.drawImage(target.topLeft(), m_current);
    else
        painter.drawImage(target, m_current);
    return true;
}

} // namespace tlm
