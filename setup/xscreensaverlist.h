#pragma once

#include "setup/setupinstall.h"

namespace tlm {

// ---- XScreenSaver's list of programs (~/.xscreensaver) ----

QString xscreensaverSettingsPath();
// XScreenSaver's app-defaults file, which holds the system's list of
// programs; empty when XScreenSaver is not installed.
// $TESSALOOM_XSCREENSAVER_DEFAULTS names another.
QString xscreensaverDefaultsPath();
// The file name XScreenSaver's list can name for a screensaver: the name
// itself when it is plain (letters, digits, "._-+,@%"), else a plain name
// made from it ("Night Sky.scr" gives "Night_Sky-<8 hex digits>.scr").
QString xscreensaverFileName(const QString& fileName);
// Makes that plain name in the plan's folder (a symbolic link to the
// screensaver) when the screensaver's own name is not plain; returns the
// path the list names. Raises TError.
QString installXScreenSaverName(const TInstallPlan& plan);
// The command line of the list for the program at `commandPath`; empty when
// the path is not plain and absolute, for XScreenSaver takes a command's
// first word up to a space as the program it checks is installed.
QByteArray xscreensaverCommand(const QString& commandPath);

enum class XScreenSaverEdit { Added, AlreadyListed, NoProgramsList, CantQuote };
struct XScreenSaverResult {
    XScreenSaverEdit outcome = XScreenSaverEdit::NoProgramsList;
    QByteArray text; // the whole new file when Added
};

// Adds the program as the last entry of the "programs:" resource (so that
// the index in "selected:" still names the user's choice), named `title`
// and run with --root, leaving every other byte of the file as it was.
XScreenSaverResult addToXScreenSaverList(const QByteArray& settings, const QString& title,
                                         const QString& commandPath);
// Settings for a user who has none: the "*programs:" list of the app-defaults
// file `defaults`, laid out as XScreenSaver's settings program writes it, and
// ours at the end. Empty when the path can't be named.
QByteArray newXScreenSaverSettings(const QByteArray& defaults, const QString& title,
                                   const QString& commandPath);
// True when the file has a "programs:" list, or when there is no file and
// XScreenSaver's system list can start one.
bool hasXScreenSaverList(const QString& settingsPath);
// Edits the file in place, or writes it from the system list when there is
// none (atomically); raises TError when it can't be written.
XScreenSaverEdit addToXScreenSaverFile(const QString& settingsPath, const QString& title,
                                       const QString& commandPath);

// Takes out the entry that runs `commandPath` as the add wrote it, moving
// "selected:" so that it names the same program; outcome Added (the whole
// new file in text) when it was there.
XScreenSaverResult removeFromXScreenSaverList(const QByteArray& settings,
                                              const QString& commandPath);
// Edits the file in place (atomically); true when an entry went. Raises
// TError when it can't be written.
bool removeFromXScreenSaverFile(const QString& settingsPath, const QString& commandPath);

} // namespace tlm