#pragma once

#include <QIcon>
#include <QString>

namespace tlm {

// An icon drawn from one picture file, read the first time the icon is drawn
// or measured rather than when it is made: a window that is never shown on a
// desktop (an offscreen run) never decodes it. Null when the file is missing.
QIcon fileIcon(const QString& path);

} // namespace tlm
