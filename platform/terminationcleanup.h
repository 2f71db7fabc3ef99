#pragma once

#include <functional>

namespace tlm {

// SIGTERM, SIGINT and SIGHUP end a program that calls this as a failure
// would: the clean-ups registered below run (newest first, on a thread of
// their own, so they may do anything a normal failure does), then the
// program ends by the signal, as its parent expects. Call it once, early,
// before any other thread starts: the signals are blocked in every thread
// and taken by one that waits for them.
void endBySignalAfterCleanup();

// A clean-up for the signals above, until the returned handle is dropped.
class TerminationCleanup {
public:
    explicit TerminationCleanup(std::function<void()> cleanup);
    ~TerminationCleanup();
    TerminationCleanup(const TerminationCleanup&) = delete;
    TerminationCleanup& operator=(const TerminationCleanup&) = delete;

private:
    int m_id;
};

} // namespace tlm
