#pragma once

#include <QString>

namespace tlm {

// The lock the one idle watcher of a user holds ("--on-idle"): in
// $XDG_RUNTIME_DIR, else in the temporary folder with the user's ID.
QString idleWatcherLockPath();

// The process holding that lock (or the one at `lockPath`), or 0 when none
// does.
qint64 idleWatcherLockHolder(const QString& lockPath = idleWatcherLockPath());

// Whether process `pid` runs, or watches for, the program at `path`: its
// executable is that file, or one of its arguments names it (the watcher
// the engine carries runs from memory and names the saver it starts).
bool processNamesProgram(qint64 pid, const QString& path);

} // namespace tlm
