#pragma once

#include <QString>

namespace tlm::engine {

// One idle watcher per user. The newest wins: installing a screensaver again
// (perhaps with other minutes, perhaps another saver) starts a new watcher,
// and the one before it is asked to end (SIGTERM) and given a few seconds.
class TIdleLock {
public:
    TIdleLock() = default;
    TIdleLock(const TIdleLock&) = delete;
    TIdleLock& operator=(const TIdleLock&) = delete;
    ~TIdleLock();

    // Takes the lock, ending the watcher holding it. False with the reason
    // when the lock file cannot be opened or its holder does not end.
    bool acquire(QString* error);

    // In $XDG_RUNTIME_DIR, else in the temporary folder with the user's ID.
    static QString path();

private:
    int m_fd = -1;
};

} // namespace tlm::engine
