#pragma once

#include "setupcore/plainname.h"

#include <string>
#include <vector>

// The screensaver's name in a setup package, one rule for the designer, the
// command line and both setup programs. Texts are UTF-8.
namespace tlm::setupcore {

// Short enough that the installer's temporary ".NAME.scr.XXXXXXXX.part"
// still fits in a file name of 255 bytes.
inline constexpr size_t kMaxFileNameBytes = 255;
inline constexpr size_t kMaxNameBytes =
    kMaxFileNameBytes - (sizeof(".scr") - 1) - (sizeof("..xxxxxxxx.part") - 1);

// Why `name` can't be the name of a screensaver installed on `system`
// ("NAME.scr"); empty when it can.
std::string screensaverNameProblem(const std::string& name, SetupSystem system);

// "Night Sky.scr" gives "Night Sky".
std::string screensaverTitle(const std::string& fileName);

// The one screensaver of an archive's listing (names exactly as stored):
// every name must be a plain file name, there must be exactly one entry, a
// ".scr" file, and its title must pass screensaverNameProblem. Its index, or
// -1 with `error` saying what is wrong.
long chooseScreensaverEntry(const std::vector<std::string>& names, SetupSystem system,
                            std::string* error);

} // namespace tlm::setupcore
