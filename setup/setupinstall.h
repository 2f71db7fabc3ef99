#pragma once

#include "setup/setuppackage.h"

namespace tlm {

// The one screensaver of an archive's listing, by the setup core's rule for
// this system: every name a plain file name, exactly one entry, a ".scr"
// file, with a name the designer accepts. Returns its index; raises TError
// saying what is wrong otherwise.
long chooseScreensaverEntry(const QList<TZipEntryInfo>& entries);
// "Night Sky.scr" gives "Night Sky".
QString screensaverTitle(const QString& fileName);

// What a setup package will install, checked before anything is written.
struct TInstallPlan {
    QString title;    // "Night Sky"
    QString fileName; // "Night Sky.scr"
    QString folder;   // the system directory
    QString target;   // folder + "/" + fileName
    long index = -1;  // of the entry in the archive

    void setFolder(const QString& path);
};

// Reads and checks the archive, the screensaver's data included (they must
// make a container this system's engine shows); the plan has no folder yet,
// so that nothing is created before the checks have passed.
TInstallPlan planInstall(const TUnzipLibrary& library, QByteArrayView archive);
// Why programs can't be run from `folder` (or the nearest folder above it
// that exists): a file system mounted without execute rights. Empty when
// they can.
QString folderProgramsProblem(const QString& folder);
// Creates the plan's folder after checking it can hold a program. Raises
// TError.
void prepareInstallFolder(const TInstallPlan& plan);
// Writes the screensaver, executable, atomically (temporary file in the
// folder, renamed), through the setup core's steps: `ask` is asked before an
// installed screensaver of the name is replaced (never with `quiet`).
// Raises TError; returns false when the user said no.
bool runInstall(const TUnzipLibrary& library, QByteArrayView archive, const TInstallPlan& plan,
                bool quiet, const std::function<bool(const QString& question)>& ask = {});

} // namespace tlm
