/*
 * Decides whether an archive's listing may be installed, finds and creates the target folder, and
 * records the chosen screensaver in the registry. The functions share no state; the caller passes
 * results from one to the next. The listing check touches nothing on disk, so it can run before
 * any folder is made.
 */
#include "windows/setup/installer.h"

#include "windows/common/console.h"

#include <shlobj.h>

namespace tlm::win {

namespace {

bool endsWithScr(const std::string& name)
{
    // A bare ".scr" has no name before the extension and doesn't count. The lowering below handles
    // ASCII letters only, whatever the locale.
    if (name.size() <= 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".scr";
}

} // namespace

long chooseScreensaverEntry(const std::vector<TZipName>& entries, std::wstring* error)
{
    for (const TZipName& entry : entries) {
        const std::string& n = entry.name;
        // The name as the message shows it: one character per byte, with a zero byte spelled out
        // so that it can't end the text early.
        std::wstring shown;
        for (const char c : n)
            shown += c == 0 ? std::wstring(L"\\0")
                            : std::wstring(1, wchar_t(static_cast<unsigned char>(c)));
        const auto refuse = [&](const wchar_t* why) {
            *error = L"This setup package can't be installed: its archive holds an entry named \"" +
                     shown + L"\", " + why + L".";
            return -1;
        };
        if (n.find('\0') != std::string::npos)
            return refuse(L"which contains a zero byte");
        if (!n.empty() && (n[0] == '/' || n[0] == '\\'))
            return refuse(L"which is an absolute path");
        // This also catches drive-relative names such as "C:a.scr", which have no slash after the
        // colon.
        if (n.size() >= 2 && n[1] == ':' &&
            ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z')))
            return refuse(L"which is an absolute path");
        // Tested before the folder part below, so that "../a.scr" gets the more precise reason.
        if (n == ".." || n.rfind("../", 0) == 0 || n.rfind("..\\", 0) == 0 ||
            n.find("/..") != std::string::npos || n.find("\\..") != std::string::npos)
            return refuse(L"which leads out of its folder");
        if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos)
            return refuse(L"which has a folder part");
        if (n.empty() || n == ".")
            return refuse(L"which is no file name");
        for (const char c : n) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f)
                return refuse(L"which contains control characters");
        }
    }
    int screensavers = 0;
    for (const TZipName& entry : entries)
        screensavers += endsWithScr(entry.name) ? 1 : 0;
    // Both counts are needed: a single "a.txt" fails on the second, "a.scr" with "b.txt" on the
    // first. Past this point the only valid index is 0.
    if (entries.size() != 1 || screensavers != 1) {
        *error = L"This setup package can't be installed: its archive holds " +
                 std::to_wstring(entries.size()) + (entries.size() == 1 ? L" entry" : L" entries") +
                 L" and " + std::to_wstring(screensavers) +
                 L" screensaver (.scr) files; a setup package holds exactly one screensaver and "
                 L"nothing else.";
        return -1;
    }
    return 0;
}

std::wstring screensaverTitle(const std::wstring& fileName)
{
    // The last four characters are dropped unseen, so the caller must have checked the extension.
    return fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : fileName;
}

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

} // namespace tlm::win
