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
// Clears the user's screensaver when it is `path`; true when it was.
bool clearScreensaverIf(const std::wstring& path);

// The program in the folder that uninstalls its screensavers: the setup
// program alone, without a package.
std::wstring uninstallerPath(const std::wstring& folder);
bool writeUninstaller(const std::string& setupProgram, const std::wstring& path);

// What "Installed apps" shows for a screensaver, under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall.
struct TUninstallEntry {
    std::wstring title;
    std::wstring target;      // the installed screensaver (its icon too)
    std::wstring uninstaller; // the program that removes it
    std::wstring publisher;
    unsigned long long size = 0; // bytes
};
std::wstring uninstallKey(const std::wstring& title);
bool registerUninstall(const TUninstallEntry& entry);
bool unregisterUninstall(const std::wstring& title);

} // namespace tlm::win
