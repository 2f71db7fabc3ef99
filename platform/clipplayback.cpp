#include "platform/clipplayback.h"

namespace tlm {

TClipPlayback::TClipPlayback(QObject* parent)
    : QObject(parent)
{
    m_tickTimer.setSingleShot(true);
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, [this] { tick(); });
}

void TClipPlayback::setManualClock(bool manual)
{
    if (!m_clock.setManual(manual))
        return;
    if (manual)
        m_tickTimer.stop();
    else if (m_clock.isPlaying())
        tick();
}

void TClipPlayback::advance(qint64 ms)
{
    if (!m_clock.isManual() || !isOpen() || m_atEnd)
        return;
    m_clock.advance(ms);
    if (m_clock.isPlaying()) {
        tick();
        return;
    }
    // Stopped, the clip steps to the frame then due and raises no notice.
    if (showDue(m_clock.now())) {
        m_atEnd = true;
        m_clock.setNow(length());
    }
}

} // namespace tlm
