#pragma once

#include <QStringList>

namespace tlm {

// The designs last opened or saved, newest first, kept in the designer's
// settings between runs.
namespace recentdesigns {

constexpr int kLimit = 8;

QStringList list();
// Puts `path` (made absolute) first, dropping an older mention and the
// oldest beyond the limit. The list changes at once; the settings file is
// written on a thread of its own, since writing it safely (a whole new file,
// synced to the disk) takes longer than opening a design.
void add(const QString& path);
// Waits until the lists add() was given are in the settings file. The main
// window calls it as it goes; a program without one is waited for as it ends.
void flush();

} // namespace recentdesigns

} // namespace tlm
