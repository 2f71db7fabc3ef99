#pragma once

#include <QString>
#include <QStringList>

namespace tlm::engine {

struct IdleWatchOptions {
    // Idle time before the screensaver starts.
    qint64 idleMs = 0;
    // The screensaver, started as a process of its own.
    QString program;
    QStringList arguments;
};

// The idle time of `--on-idle MIN`: TESSALOOM_IDLE_SECONDS, when set, stands
// in for the minutes so that tests wait seconds.
qint64 idleMsFor(int minutes);

// The watcher behind "--on-idle": one per user (the newest wins), watching
// the session as it lets itself be watched (XScreenSaver, when it runs,
// starts screensavers itself and the watcher ends quietly; else GNOME's
// idle monitor, ext-idle-notify-v1 on Wayland, MIT-SCREEN-SAVER on X11),
// showing the screensaver whenever the session is idle. It needs neither
// widgets nor media: those are the screensaver's, in the process it starts.
// Its exit status: 0 when XScreenSaver takes over, 1 when it cannot watch
// (with the reasons, once, on standard error).
int runIdleWatch(int argc, char** argv, const IdleWatchOptions& options);

} // namespace tlm::engine
