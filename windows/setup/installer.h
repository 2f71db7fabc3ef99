#pragma once

#include <string>

namespace tlm::win {

// The folder of ours in the user's folder for programs (no administrator
// rights needed): %LOCALAPPDATA%\Programs\Tessaloom Screensavers.
std::wstring installFolder();
// Creates the folder and the ones above it; false when it cannot.
bool makeFolder(const std::wstring& path);

// Makes `path` the user's screensaver (HKCU\Control Panel\Desktop).
bool chooseAsScreensaver(const std::wstring& path);

} // namespace tlm::win
