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

// While it lives, those signals are unblocked in the calling thread, so that
// a process started from it meanwhile does not inherit them blocked and
// still ends on them (QProcess::startDetached takes no child modifier). A
// signal that arrives meanwhile ends this program without its clean-ups:
// start children only where none is needed.
class EndingSignalsUnblocked {
public:
    EndingSignalsUnblocked();
    ~EndingSignalsUnblocked();
    EndingSignalsUnblocked(const EndingSignalsUnblocked&) = delete;
    EndingSignalsUnblocked& operator=(const EndingSignalsUnblocked&) = delete;
};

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
