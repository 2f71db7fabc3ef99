#pragma once

#include <QString>
#include <QStringList>

namespace tlm {

// Removes the screensaver `name` ("Night Sky" or "Night Sky.scr") installed
// in `folder` and what its install added: the plain-named link XScreenSaver
// runs, its entry in ~/.xscreensaver (keeping "selected:" on the program it
// named), the idle autostart entry when that starts it and the running idle
// watcher when it watches for it. Nothing else is touched. Returns what
// went, for the message; raises TError when no such screensaver is
// installed or a file can't be changed.
QStringList uninstallScreensaver(const QString& folder, const QString& name);

} // namespace tlm
