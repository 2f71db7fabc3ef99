/*
 * Wraps a QTimer whose state follows from the interval, the enabled flag and the held flag. Each
 * setter that changes one of them calls update(), which stops the timer and starts a full interval
 * if all three allow it.
 */
#include "platform/ttimer.h"

#include "platform/errorreport.h"

namespace tlm {

TTimer::TTimer(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    update();
}

void TTimer::setInterval(int ms)
{
    // An unchanged value leaves a running count alone.
    if (ms == m_interval)
        return;
    m_interval = ms;
    update();
}

void TTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void TTimer::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    update();
}

void TTimer::update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0 && !m_held)
        m_timer.start(m_interval);
}

// Calls that come in while the handler runs are dropped, not made up for later.
void TTimer::Tick()
{
    if (m_inTick || !m_onTimer)
        return;
    m_inTick = true;
    runHandler(m_onTimer);
    m_inTick = false;
}

} // namespace tlm
