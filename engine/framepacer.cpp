#include "engine/framepacer.h"

#include "engine/enginewindow.h"

#include <algorithm>
#include <climits>

namespace tlm::engine {

TFramePacer::TFramePacer(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TFramePacer::frame);
}

void TFramePacer::addWindow(TEngineWindow* window)
{
    m_windows.emplace_back(window);
    connect(window, &TEngineWindow::frameWanted, this, [this](bool atOnce) {
        if (!m_running)
            return;
        schedule();
        // A frame the display's pace lets through now is drawn now, saving
        // the event loop a turn for each video frame.
        if (atOnce && !m_drawing && m_nextMs >= 0 && m_nextMs <= m_clock.elapsed()) {
            m_timer.stop();
            frame();
        }
    });
}

void TFramePacer::start()
{
    m_running = true;
    m_clock.start();
    frame();
}

void TFramePacer::stop()
{
    m_running = false;
    m_timer.stop();
    m_nextMs = -1;
}

qint64 TFramePacer::frameDue(qint64 lastFrameMs, qint64 changeMs)
{
    return scene::frameDue(lastFrameMs, changeMs);
}

void TFramePacer::frame()
{
    if (!m_running)
        return;
    QElapsedTimer took;
    took.start();
    const qint64 ms = m_clock.elapsed();
    m_drawing = true;
    for (const QPointer<TEngineWindow>& w : m_windows) {
        if (w)
            w->advanceTo(ms);
    }
    m_drawing = false;
    m_lastFrameMs = ms;
    ++m_frames;
    Q_EMIT frameDrawn(took.nsecsElapsed());
    schedule();
}

void TFramePacer::schedule()
{
    qint64 change = -1;
    for (const QPointer<TEngineWindow>& w : m_windows) {
        if (!w)
            continue;
        const qint64 c = w->scene().nextChangeMs();
        if (c >= 0)
            change = change < 0 ? c : std::min(change, c);
    }
    // The first frame is drawn at once; every later one keeps the display's pace.
    m_nextMs = m_frames == 0 ? change : frameDue(m_lastFrameMs, change);
    if (m_nextMs < 0) {
        m_timer.stop();
        return;
    }
    // A moment already past gives a negative wait, raised to 0 so that the frame comes from the
    // event loop.
    m_timer.start(int(std::clamp<qint64>(m_nextMs - m_clock.elapsed(), 0, INT_MAX)));
}

} // namespace tlm::engine
