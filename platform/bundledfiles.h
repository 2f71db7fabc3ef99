#pragma once

#include <QString>
#include <QStringList>

namespace tlm {

// The files the designer carries in its bundled data folder for the system
// directory: the engine template and the unzip library.
QStringList bundledSystemFiles();

// Copies each named file from the bundled data folder into the system
// directory when the system directory has none of that name, and records what
// it installed (bundledRecordName()). A file already there is replaced only
// when it is still exactly the copy recorded and the bundled file has changed
// since (an upgrade); a file the user put there or changed, or one installed
// without a record, stays. The copy keeps the permission bits of the bundled
// file (the engine template stays executable) and is written atomically.
// Returns the names that were installed; a file missing from the bundle or a
// copy that fails is skipped (leaving any old file), so the operation that
// needs it later reports it.
QStringList installBundledFiles(const QStringList& names = bundledSystemFiles());

} // namespace tlm
