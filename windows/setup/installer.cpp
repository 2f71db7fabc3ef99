#include "windows/setup/installer.h"

#include "windows/common/console.h"

#include <shlobj.h>

namespace tlm::win {

std::wstring installFolder()
{
    std::wstring base;
    PWSTR known = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &known) == S_OK &&
        known)
        base = known;
    CoTaskMemFree(known);
    if (base.empty()) {
        wchar_t value[MAX_PATH + 1];
        const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", value, MAX_PATH + 1);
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
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t slash = path.find_last_of(L"\\/");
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
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    const bool ok = set(L"SCRNSAVE.EXE", path) && set(L"ScreenSaveActive", L"1");
    RegCloseKey(key);
    return ok;
}

} // namespace tlm::win
