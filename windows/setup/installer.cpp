#include "windows/setup/installer.h"

#include "windows/common/console.h"
#include "windows/common/replacefile.h"

#include <shlobj.h>

namespace tlm::win {

std::wstring installFolder()
{
    std::wstring base;
    PWSTR known = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &known) == S_OK &&
        known)
        base = known;
    // The shell requires this call even when the lookup failed; null is accepted.
    CoTaskMemFree(known);
    if (base.empty()) {
        wchar_t value[MAX_PATH + 1];
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value, MAX_PATH + 1);
        // On success n excludes the terminator, so it is at most MAX_PATH; a larger n is the size
        // the value would need. The empty result tells the caller that there is no folder.
        if (n == 0 || n > MAX_PATH)
            return {};
        base = value;
    }
    return base + L"\\Programs\\Tessaloom Screensavers";
}

bool makeFolder(const std::wstring& path)
{
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // Something exists at this path: a folder is success, a file of that name is failure.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t slash = path.find_last_of(L"\\/");
    // Parents are made first. The recursion stops at the drive: in "C:\Programs" the slash is at
    // 2, so "C:" itself is never created.
    if (slash != std::wstring::npos && slash > 2 && !makeFolder(path.substr(0, slash)))
        return false;
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool chooseAsScreensaver(const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const auto set = [key](const wchar_t* name, const std::wstring& value) {
        // The registry counts bytes and includes the terminator: a path of 10 characters is stored
        // as 22 bytes.
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    // If the path can't be written, the second value, which switches the screensaver on, is left
    // alone.
    const bool ok = set(L"SCRNSAVE.EXE", path) && set(L"ScreenSaveActive", L"1");
    RegCloseKey(key);
    return ok;
}

bool clearScreensaverIf(const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    wchar_t value[32768] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    const bool ours = RegQueryValueExW(key, L"SCRNSAVE.EXE", nullptr, &type,
                                       reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
                      (type == REG_SZ || type == REG_EXPAND_SZ) &&
                      lstrcmpiW(value, path.c_str()) == 0;
    const bool cleared = ours && RegDeleteValueW(key, L"SCRNSAVE.EXE") == ERROR_SUCCESS;
    RegCloseKey(key);
    return cleared;
}

std::wstring uninstallerPath(const std::wstring& folder)
{
    return folder + L"\\Uninstall Tessaloom Screensavers.exe";
}

bool writeUninstaller(const std::string& setupProgram, const std::wstring& path)
{
    if (replaceFile(path, setupProgram.data(), setupProgram.size()))
        return true;
    // The uninstaller running now keeps its file: it is the same program.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring uninstallKey(const std::wstring& title)
{
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessaloom " + title;
}

bool registerUninstall(const TUninstallEntry& entry)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, uninstallKey(entry.title).c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const auto text = [key](const wchar_t* name, const std::wstring& value) {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    const auto number = [key](const wchar_t* name, DWORD value) {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value) == ERROR_SUCCESS;
    };
    const std::wstring command =
        L"\"" + entry.uninstaller + L"\" /uninstall \"" + entry.title + L"\"";
    const bool ok = text(L"DisplayName", entry.title) && text(L"DisplayIcon", entry.target) &&
                    text(L"Publisher", entry.publisher) && text(L"UninstallString", command) &&
                    text(L"QuietUninstallString", command + L" /q") &&
                    number(L"EstimatedSize", DWORD((entry.size + 1023) / 1024)) &&
                    number(L"NoModify", 1) && number(L"NoRepair", 1);
    RegCloseKey(key);
    return ok;
}

bool unregisterUninstall(const std::wstring& title)
{
    return RegDeleteKeyW(HKEY_CURRENT_USER, uninstallKey(title).c_str()) == ERROR_SUCCESS;
}

} // namespace tlm::win
