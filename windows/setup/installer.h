#pragma once

#include "windows/setup/unziplibrary.h"

#include <string>
#include <vector>

namespace tlm::win {

// The one screensaver of an archive's listing: every name must be a plain
// file name (no folder, drive, "..", control character), and there must be
// exactly one entry, a ".scr" file. Its index, or -1 with `error` saying
// what is wrong.
long chooseScreensaverEntry(const std::vector<TZipName>& entries, std::wstring* error);

// "Night Sky.scr" gives "Night Sky".
std::wstring screensaverTitle(const std::wstring& fileName);

// The folder of ours in the user's folder for programs (no administrator
// rights needed): %LOCALAPPDATA%\Programs\Tessaloom Screensavers.
std::wstring installFolder();
// Creates the folder and the ones above it; false when it cannot.
bool makeFolder(const std::wstring& path);

// Makes `path` the user's screensaver (HKCU\Control Panel\Desktop).
bool chooseAsScreensaver(const std::wstring& path);

} // namespace tlm::win
