#pragma once

#include "setupcore/entryname.h"

#include <QString>

namespace tlm {

// The one rule for a screensaver's name in a setup package (setupcore's),
// used by the designer's name dialog, the command line and the setup
// programs that install "NAME.scr": a plain file name on the system the
// package is built for, short enough for the installer's temporary file.
inline constexpr int kMaxSetupNameBytes = int(setupcore::kMaxNameBytes);

// Why `name` can't be the screensaver's name on `system`; empty when it can.
QString setupNameProblem(const QString& name,
                         setupcore::SetupSystem system = setupcore::kThisSystem);

} // namespace tlm
