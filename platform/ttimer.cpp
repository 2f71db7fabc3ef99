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
    m_interval = ms;
    update();
}

void TTimer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void TTimer::update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}

void TTimer::Tick()
{
    if (m_inTick || !m_onTimer)
        return;
    m_inTick = true;
    runHandler(m_onTimer);
    m_inTick = false;
}

} // namespace tlm
