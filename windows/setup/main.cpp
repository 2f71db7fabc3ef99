// The Windows setup program at the front of every setup package built for
// Windows: the unzip library follows it at 350000 and the archive at 440000.
// It installs the package's one screensaver into the user's folder for
// programs and offers to make it the user's screensaver.
#include "formats/setuplayout.h"
#include "setupcore/containercheck.h"
#include "setupcore/entryname.h"
#include "setupcore/installflow.h"
#include "windows/common/console.h"
#include "windows/setup/installer.h"
#include "windows/setup/unziplibrary.h"

#include <windows.h>

#include <shellapi.h>

using namespace tlm::win;
namespace setupcore = tlm::setupcore;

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

// Removes the installed screensaver `name` ("Aurora" or "Aurora.scr"), its
// entry in "Installed apps", and the user's choice of it.
int uninstall(std::wstring name)
{
    if (name.size() > 4 && lstrcmpiW(name.c_str() + name.size() - 4, L".scr") == 0)
        name.resize(name.size() - 4);
    const std::string problem =
        setupcore::screensaverNameProblem(toUtf8(name), setupcore::SetupSystem::Windows);
    if (!problem.empty())
        return failed(L"Nothing was removed: " + fromDesignText(problem) + L".");
    const std::wstring folder = installFolder();
    const std::wstring target = folder + L"\\" + name + L".scr";
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (folder.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failed(L"No screensaver named \"" + name + L"\" is installed in " + folder + L".");
    if (!DeleteFileW(target.c_str()))
        return failed(L"\"" + target + L"\" could not be removed.");
    clearScreensaverIf(target);
    unregisterUninstall(name);
    tell(kTitle, L"\"" + name + L"\" is uninstalled.", false);
    return kInstalled;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool quiet = false;
    bool makeCurrent = false;
    std::wstring package;
    std::wstring removed;
    for (int i = 1; argv && i < argc; ++i) {
        const std::wstring a = argv[i];
        if ((lstrcmpiW(a.c_str(), L"/uninstall") == 0 || a == L"--uninstall") && i + 1 < argc) {
            removed = argv[++i];
        } else if (lstrcmpiW(a.c_str(), L"/q") == 0 || lstrcmpiW(a.c_str(), L"-q") == 0 ||
                   a == L"--quiet") {
            quiet = true;
        } else if (lstrcmpiW(a.c_str(), L"/screensaver") == 0 || a == L"--screensaver") {
            makeCurrent = true;
        } else if (a == L"--package" && i + 1 < argc) {
            package = argv[++i];
        } else {
            LocalFree(argv);
            tell(kTitle,
                 L"unknown argument: " + a +
                     L"\nUsage: setup [/q [/screensaver]] [--package FILE] | /uninstall NAME",
                 true);
            return kFailed;
        }
    }
    if (argv)
        LocalFree(argv);
    if (!removed.empty())
        return uninstall(removed);

    std::wstring error;
    std::string bytes;
    if (!readWholeFile(package.empty() ? ownPath() : package, &bytes, &error))
        return failed(error);
    if (bytes.size() <= kArchiveOffset)
        return failed(L"This setup package is damaged or truncated (" +
                      std::to_wstring(bytes.size()) + L" bytes, too short to hold its archive at " +
                      std::to_wstring(kArchiveOffset) + L").");
    // A package that is run is trusted as a whole, its library included; a
    // package named with --package is only read: its code comes from this
    // program's own package, or the library installed beside it.
    TUnzipLibrary library;
    if (package.empty()) {
        if (!library.load(bytes.data() + kLibraryOffset, kArchiveOffset - kLibraryOffset, &error))
            return failed(error);
    } else {
        std::string own;
        const std::wstring self = ownPath();
        const bool ownPackage = readWholeFile(self, &own, &error) && own.size() > kArchiveOffset;
        const bool loaded =
            ownPackage
                ? library.load(own.data() + kLibraryOffset, kArchiveOffset - kLibraryOffset, &error)
                : library.loadFile(self.substr(0, self.find_last_of(L"\\/") + 1) + L"Unzdllw.dll",
                                   &error);
        if (!loaded)
            return failed(error);
    }
    const std::string archive = bytes.substr(kArchiveOffset);
    bytes.clear();
    std::vector<TZipName> entries;
    if (library.list(archive, &entries, &error) != UNZ_OK)
        return failed(L"This setup package is damaged: " + error);
    std::vector<std::string> names;
    for (const TZipName& entry : entries)
        names.push_back(entry.name);
    std::string problem;
    const long index =
        setupcore::chooseScreensaverEntry(names, setupcore::SetupSystem::Windows, &problem);
    if (index < 0)
        return failed(fromDesignText(problem));
    // Every check before anything is written: the entry's data too, which
    // must make a container.
    setupcore::TContainerCheck container(setupcore::SetupSystem::Windows);
    const bool verified = library.verify(archive, index, &container, &error) == UNZ_OK;
    if (!container.problem().empty() || (verified && !container.finish().empty()))
        return failed(L"This setup package is damaged: " + fromDesignText(container.problem()) +
                      L".");
    if (!verified)
        return failed(L"This setup package is damaged: " + error);
    const std::string& name = entries[size_t(index)].name;
    const std::wstring fileName = fromDesignText(name);
    const std::wstring title = fromDesignText(setupcore::screensaverTitle(name));
    const std::wstring folder = installFolder();
    const std::wstring target = folder + L"\\" + fileName;
    if (folder.empty())
        return failed(L"The folder for programs cannot be found.");
    setupcore::TInstallRequest request;
    request.title = toUtf8(title);
    request.folder = toUtf8(folder);
    request.target = toUtf8(target);
    request.confirm = true;
    request.quiet = quiet;
    setupcore::TInstallSteps steps;
    steps.ask = [](const std::string& question) {
        return ask(fromDesignText(question), MB_YESNO, IDYES);
    };
    steps.tell = [](const std::string& message, bool error) {
        tell(kTitle, fromDesignText(message), error);
    };
    steps.prepareFolder = [&folder](std::string* why) {
        if (!makeFolder(folder))
            *why = toUtf8(L"Cannot create the folder " + folder);
        return why->empty();
    };
    steps.extract = [&](bool replace, std::string* why) {
        std::wstring message;
        const int status = library.extract(archive, index, folder, name, replace, &message);
        *why = toUtf8(message);
        return status == UNZ_OK       ? setupcore::ExtractOutcome::Written
               : status == UNZ_EXISTS ? setupcore::ExtractOutcome::Exists
                                      : setupcore::ExtractOutcome::Failed;
    };
    switch (setupcore::runInstallFlow(request, steps)) {
    case setupcore::InstallOutcome::Installed:
        break;
    case setupcore::InstallOutcome::Cancelled:
        return kCancelled;
    case setupcore::InstallOutcome::Failed:
        return kFailed;
    }
    // "Installed apps" lists it, with this program (without its package)
    // to remove it.
    std::string self;
    std::wstring unread;
    const std::wstring uninstaller = uninstallerPath(folder);
    TUninstallEntry listed;
    listed.title = title;
    listed.target = target;
    listed.uninstaller = uninstaller;
    listed.publisher = container.design().texts[0].empty()
                           ? std::wstring(L"Tessaloom")
                           : fromDesignText(container.design().texts[0]);
    listed.size = entries[size_t(index)].size;
    if (!readWholeFile(ownPath(), &self, &unread) ||
        !writeUninstaller(self.substr(0, kLibraryOffset), uninstaller) ||
        !registerUninstall(listed))
        tell(kTitle, L"\"" + title + L"\" is installed, but it cannot be listed in Installed apps.",
             false);
    if (quiet
            ? makeCurrent
            : ask(L"\"" + title + L"\" is installed. Make it your screensaver?", MB_YESNO, IDYES)) {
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
