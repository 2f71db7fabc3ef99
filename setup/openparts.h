#pragma once

#include <QString>

namespace tlm {

// Removes the temporary files this process holds open in `folder` for
// `fileName` (the unzip library's ".NAME.XXXXXXXX.part" while it writes):
// what an install ended by a signal must not leave. Another installer's
// part of the same name, open in another process, stays.
void removeOwnOpenParts(const QString& folder, const QString& fileName);

} // namespace tlm
