#pragma once

#include <windows.h>

namespace tlm::win {

// Sleeps until a moment or the next window message, whichever comes first,
// on a waitable timer: a high-resolution one where the system has it; on
// older systems an ordinary one with the system's timer resolution raised
// (timeBeginPeriod) only while frames follow each other closely, as they do
// during a transition, so that a still picture keeps the default tick.
class TFrameTimer {
public:
    TFrameTimer();
    ~TFrameTimer();
    TFrameTimer(const TFrameTimer&) = delete;
    TFrameTimer& operator=(const TFrameTimer&) = delete;

    // Milliseconds on the performance counter.
    static double nowMs();
    // Waits until `dueMs` (nowMs()'s clock) or a message arrives.
    void waitUntil(double dueMs);

private:
    void setFinePeriod(bool fine);

    HANDLE m_timer = nullptr;
    bool m_highResolution = false;
    bool m_finePeriod = false;
};

} // namespace tlm::win
