// The Windows setup program at the front of every setup package built for
// Windows: the unzip library follows it at 350000 and the archive at 440000.
// It installs the package's one screensaver into the user's folder for
// programs and offers to make it the user's screensaver.
#include "formats/setuplayout.h"
#include "windows/common/console.h"
#include "windows/setup/installer.h"
#include "windows/setup/unziplibrary.h"

#include <windows.h>

#include <shellapi.h>

using namespace tlm::win;

namespace {

constexpr wchar_t kTitle[] = L"Tessaloom Setup";
constexpr size_t kLibraryOffset = size_t(tlm::setuppackage::kLibraryOffset);
constexpr size_t kArchiveOffset = size_t(tlm::setuppackage::kArchiveOffset);

// The process's exit status, by which a script can tell a refusal by the user from an error.
enum Exit { kInstalled = 0, kFailed = 1, kCancelled = 2 };

// Shows the message and gives the exit status, so that a caller can end with a single return.
int failed(const std::wstring& message)
{
    tell(kTitle, message, true);
    return kFailed;
}

bool readWholeFile(const std::wstring& path, std::string* bytes, std::wstring* error)
{
    // Read access with shared reading is enough to open this program's own file while it runs.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = L"Cannot open file " + path;
        return false;
    }
    LARGE_INTEGER size;
    // Pipes and devices are refused, since their size isn't known in advance. The limit of 2 GB
    // lets the size fit a DWORD and a single ReadFile.
    bool ok =
        GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && size.QuadPart < (1ll << 31);
    if (ok) {
        bytes->assign(size_t(size.QuadPart), '\0');
        DWORD got = 0;
        // An empty file needs no read. Fewer bytes than the size promised count as failure, so the
        // caller never works on a partly filled buffer.
        ok =
            size.QuadPart == 0 || (ReadFile(h, &(*bytes)[0], DWORD(size.QuadPart), &got, nullptr) &&
                                   got == DWORD(size.QuadPart));
    }
    CloseHandle(h);
    if (!ok)
        *error = L"Cannot read file " + path;
    return ok;
}

std::wstring ownPath()
{
    wchar_t path[32768];
    const DWORD n = GetModuleFileNameW(nullptr, path, 32768);
    // A result equal to the buffer's size means the path was cut off; it is treated like a failure
    // and gives an empty string.
    return n > 0 && n < 32768 ? std::wstring(path, n) : std::wstring();
}

bool ask(const std::wstring& question, UINT buttons, int yes)
{
    // Any other answer than `yes` is a no, including a closed box or one that couldn't be shown
    // (0).
    return MessageBoxW(nullptr, question.c_str(), kTitle, buttons | MB_ICONQUESTION) == yes;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool quiet = false;
    bool makeCurrent = false;
    std::wstring package;
    // argv[0] is the program itself. If the command line couldn't be split, argv is null and the
    // run goes on without options.
    for (int i = 1; argv && i < argc; ++i) {
        const std::wstring a = argv[i];
        // The short forms ignore case, so "/Q" works; the forms with two dashes must match
        // exactly.
        if (lstrcmpiW(a.c_str(), L"/q") == 0 || lstrcmpiW(a.c_str(), L"-q") == 0 ||
            a == L"--quiet") {
            quiet = true;
        } else if (lstrcmpiW(a.c_str(), L"/screensaver") == 0 || a == L"--screensaver") {
            makeCurrent = true;
        } else if (a == L"--package" && i + 1 < argc) {
            package = argv[++i];
        } else {
            // `a` is a copy, so the message can still use it after argv is freed.
            LocalFree(argv);
            tell(kTitle,
                 L"unknown argument: " + a + L"\nUsage: setup [/q [/screensaver]] [--package FILE]",
                 true);
            return kFailed;
        }
    }
    if (argv)
        LocalFree(argv);

    std::wstring error;
    std::string bytes;
    if (!readWholeFile(package.empty() ? ownPath() : package, &bytes, &error))
        return failed(error);
    // The archive needs at least one byte. The test also guarantees that the library's range,
    // which ends at kArchiveOffset, lies inside `bytes`.
    if (bytes.size() <= kArchiveOffset)
        return failed(L"This setup package is damaged or truncated (" +
                      std::to_wstring(bytes.size()) + L" bytes, too short to hold its archive at " +
                      std::to_wstring(kArchiveOffset) + L").");
    // A package that is run is trusted as a whole, its library included; a
    // package named with --package is only read: its code comes from this
    // program's own package, or the library installed beside it.
    TUnzipLibrary library;
    if (package.empty()) {
        // The library gets the whole range between the two offsets, 90000 bytes with the values
        // given at the top.
        if (!library.load(bytes.data() + kLibraryOffset, kArchiveOffset - kLibraryOffset, &error))
            return failed(error);
    } else {
        std::string own;
        const std::wstring self = ownPath();
        // If this program's file is too short to be a package, it has no library inside and the
        // file beside it is used instead.
        const bool ownPackage = readWholeFile(self, &own, &error) && own.size() > kArchiveOffset;
        const bool loaded =
            ownPackage
                ? library.load(own.data() + kLibraryOffset, kArchiveOffset - kLibraryOffset, &error)
                : library.loadFile(self.substr(0, self.find_last_of(L"\\/") + 1) + L"Unzdllw.dll",
                                   &error);
        if (!loaded)
            return failed(error);
    }
    // The archive runs from its offset to the end of the file. `bytes` isn't needed afterwards:
    // load() has already written the library to a file of its own.
    const std::string archive = bytes.substr(kArchiveOffset);
    bytes.clear();
    std::vector<TZipName> entries;
    if (library.list(archive, &entries, &error) != UNZ_OK)
        return failed(L"This setup package is damaged: " + error);
    // The names must be checked before one of them becomes part of a path below.
    const long index = chooseScreensaverEntry(entries, &error);
    if (index < 0)
        return failed(error);
    // Every check before anything is written: the entry's data too.
    if (library.verify(archive, index, &error) != UNZ_OK)
        return failed(L"This setup package is damaged: " + error);
    // The library gets the name exactly as stored; the converted fileName is for messages and for
    // the target path.
    const std::string& name = entries[size_t(index)].name;
    const std::wstring fileName = fromDesignText(name);
    const std::wstring title = screensaverTitle(fileName);
    const std::wstring folder = installFolder();
    const std::wstring target = folder + L"\\" + fileName;
    if (folder.empty())
        return failed(L"The folder for programs cannot be found.");
    // Up to here nothing has been written to the install folder, so cancelling leaves nothing to
    // undo. A quiet run takes the answer as yes.
    if (!quiet && !ask(L"Install the screensaver \"" + title + L"\" into\n" + folder + L"?",
                       MB_OKCANCEL, IDOK))
        return kCancelled;
    if (!makeFolder(folder))
        return failed(L"Cannot create the folder " + folder);
    // A quiet run asks for replacement at once. Otherwise the first try doesn't, and UNZ_EXISTS
    // leads to the question and a second try with replacement.
    int status = library.extract(archive, index, folder, name, quiet, &error);
    if (status == UNZ_EXISTS) {
        if (!ask(L"\"" + target + L"\" exists already. Replace it?", MB_YESNO, IDYES))
            return kCancelled;
        status = library.extract(archive, index, folder, name, true, &error);
    }
    if (status != UNZ_OK)
        return failed(error);
    // In a quiet run only the /screensaver option decides. Without /q the question is asked
    // whether or not the option was given.
    if (quiet
            ? makeCurrent
            : ask(L"\"" + title + L"\" is installed. Make it your screensaver?", MB_YESNO, IDYES)) {
        // The exit status is then kFailed although the file stays installed, which is why the
        // message says both.
        if (!chooseAsScreensaver(target))
            return failed(L"\"" + title +
                          L"\" is installed, but it cannot be made your "
                          L"screensaver (the setting cannot be written).");
    }
    if (quiet)
        writeOut(L"Installed " + target);
    else
        MessageBoxW(nullptr, (L"\"" + title + L"\" is installed in\n" + folder).c_str(), kTitle,
                    MB_OK | MB_ICONINFORMATION);
    return kInstalled;
}
