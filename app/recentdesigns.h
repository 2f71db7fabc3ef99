#pragma once

#include <QStringList>

namespace tlm {

// The designs last opened or saved, newest first, kept in the designer's
// settings between runs.
namespace recentdesigns {

constexpr int kLimit = 8;

QStringList list();
// Puts `path` (made absolute) first, dropping an older mention and the
// oldest beyond the limit.
void add(const QString& path);

} // namespace recentdesigns

} // namespace tlm
