#pragma once

#include <QString>
#include <QStringList>

namespace tlm {

// The files the designer carries in its bundled data folder for the system
// directory: the engine template and the unzip library.
QStringList bundledSystemFiles();

// Copies each named file from the bundled data folder into the system
// directory when the system directory has none of that name; an existing file
// is never replaced. The copy keeps the permission bits of the bundled file
// (the engine template stays executable) and is written atomically. Returns
// the names that were installed; a file missing from the bundle or a copy that
// fails is skipped, so the operation that needs it later reports it.
QStringList installBundledFiles(const QStringList& names = bundledSystemFiles());

} // namespace tlm
