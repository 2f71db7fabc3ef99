#include "windows/engine/frametimer.h"

#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace tlm::win {

namespace {

// Below this a wait on the default 15.6 ms tick would miss its frame.
constexpr double kCloseFramesMs = 40;

} // namespace

TFrameTimer::TFrameTimer()
{
    m_timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                     TIMER_ALL_ACCESS);
    m_highResolution = m_timer != nullptr;
    if (!m_timer)
        m_timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

TFrameTimer::~TFrameTimer()
{
    setFinePeriod(false);
    if (m_timer)
        CloseHandle(m_timer);
}

double TFrameTimer::nowMs()
{
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

void TFrameTimer::setFinePeriod(bool fine)
{
    if (fine == m_finePeriod)
        return;
    m_finePeriod = fine;
    if (fine)
        timeBeginPeriod(1);
    else
        timeEndPeriod(1);
}

void TFrameTimer::waitUntil(double dueMs)
{
    const double wait = dueMs - nowMs();
    if (wait <= 0)
        return;
    if (!m_highResolution)
        setFinePeriod(wait < kCloseFramesMs);
    if (m_timer) {
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(wait * 10000.0); // relative, in 100 ns
        if (SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE)) {
            MsgWaitForMultipleObjectsEx(1, &m_timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            return;
        }
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(wait + 0.999), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

} // namespace tlm::win
