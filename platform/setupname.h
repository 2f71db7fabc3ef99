#pragma once

#include <QString>

namespace tlm {

// The one rule for a screensaver's name in a setup package, used by the
// designer's name dialog and by the setup program that installs "NAME.scr":
// a plain file name on every system the package may reach (no path
// separator, no drive or stream colon, no control character, not "." or
// ".."), short enough that the installer's temporary ".NAME.scr.XXXXXXXX.part"
// still fits in a file name of 255 bytes.
inline constexpr int kMaxSetupNameBytes =
    255 - int(sizeof(".scr") - 1) - int(sizeof("..xxxxxxxx.part") - 1);

// Why `name` can't be the screensaver's name; empty when it can.
QString setupNameProblem(const QString& name);

} // namespace tlm
