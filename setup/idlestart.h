#pragma once

#include <QByteArray>
#include <QString>

namespace tlm {

// The one per-user autostart entry that starts an installed screensaver's
// idle watcher with the session ("NAME.scr --on-idle MIN"): a second
// install replaces it.
inline constexpr int kDefaultIdleMinutes = 10;
inline constexpr int kMaxIdleMinutes = 720;

// $XDG_CONFIG_HOME/autostart/tessaloom-on-idle.desktop
QString idleAutostartPath();
// `argument` as one argument of a desktop entry's Exec line: in double
// quotes, with the characters the quotes reserve escaped, and then escaped
// again as the entry's strings are.
QByteArray desktopExecArgument(const QString& argument);
// The whole entry for the saver at `saverPath`.
QByteArray idleAutostartEntry(const QString& saverPath, const QString& title, int minutes);
// Writes the entry (atomically) and starts the watcher for the running
// session, detached, unless $TESSALOOM_SETUP_NO_IDLE_START is set. Raises
// TError when the entry can't be written.
void installIdleStart(const QString& saverPath, const QString& title, int minutes);
// Removes the entry when it starts the saver at `saverPath`; true when it did.
bool removeIdleStart(const QString& saverPath);
// Ends the running idle watcher (SIGTERM, then a few seconds to let go of
// its lock) when it watches for the saver at `saverPath`; its process ID
// when it did, else 0. A watcher of another saver is left alone.
qint64 endIdleWatcher(const QString& saverPath);

} // namespace tlm
