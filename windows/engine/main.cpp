// The Windows screensaver engine: the program at the front of every
// container built for Windows. It reads its own file, and shows the design
// as the Linux engine does, from the same screen core.
#include "windows/common/console.h"
#include "windows/common/tempfolder.h"
#include "windows/engine/arguments.h"
#include "windows/engine/configdialog.h"
#include "windows/engine/containerfile.h"
#include "windows/engine/gdiscene.h"
#include "windows/engine/saverrun.h"
#include "windows/engine/videoclip.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#ifndef TESSALOOM_VERSION
// Used only when the build defines no version of its own. It must stay a narrow string, since
// versionText passes it through fromLatin1.
#define TESSALOOM_VERSION "1.3"
#endif

using namespace tlm::win;

namespace {

constexpr wchar_t kProgram[] = L"tessaloom-engine";

// Returns the exit code 1 so that callers can report and leave in one statement; unusable
// arguments give 2 instead.
int complain(const std::wstring& message)
{
    tell(kProgram, message, true);
    return 1;
}

std::wstring versionText()
{
    return L"Tessaloom screensaver " + fromLatin1(TESSALOOM_VERSION);
}

int runSnapshot(const TContainerFile& file, const TPictures& pictures, const TArguments& args)
{
    const tlm::scene::TSceneDesign& d = file.design();
    TGdiScene scene(d, pictures);
    if (!scene.resize(args.width, args.height))
        return complain(L"not enough memory to draw a frame of " + std::to_wstring(args.width) +
                        L" x " + std::to_wstring(args.height));
    const long long ms = args.snapshotMs;
    TTempFolder scratch;
    std::unique_ptr<TVideoClip> clip;
    if (d.videoScr && d.video.present()) {
        std::wstring error = L"no folder for it";
        if (scratch.create(L"tessaloom-"))
            clip = openVideoClip(file.bytes(d.video), scratch, &error);
        if (clip)
            scene.setVideoFrame(clip->frameAt(ms));
        else
            writeError(std::wstring(kProgram) + L": the video cannot be played: " + error);
    }
    // The clock steps frame by frame when asked to, as a window's would.
    if (args.stepMs > 0) {
        for (long long t = 0; t < ms; t += args.stepMs)
            scene.advanceTo(t);
    }
    scene.advanceTo(ms);
    if (scene.outOfMemory())
        return complain(L"not enough memory to draw a frame of " + std::to_wstring(args.width) +
                        L" x " + std::to_wstring(args.height));
    if (!writeBmpFile(scene.frame(), args.snapshotPath))
        return complain(L"cannot write " + args.snapshotPath);
    return 0;
}

// A wizard design shows its own texts and Config bitmap; any other shows just the version text and
// no picture.
int runConfig(const TContainerFile& file, const TPictures& pictures, const TArguments& args)
{
    const tlm::scene::TSceneDesign& d = file.design();
    std::vector<std::wstring> texts;
    if (d.wizard) {
        for (const std::string& t : d.texts)
            texts.push_back(fromDesignText(t));
    } else {
        texts.push_back(versionText());
    }
    return runConfigDialog(texts, d.wizard ? pictures.config.get() : nullptr,
                           HWND(UINT_PTR(args.parentWindow)), args.printConfig);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    SetProcessDPIAware();
    // Pictures other than BMP are decoded, and compressed sounds played, by
    // COM components of the system.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < argc; ++i)
        args.emplace_back(argv[i]);
    if (argv)
        LocalFree(argv);
    TArguments options;
    std::wstring error;
    if (!parseArguments(args, &options, &error)) {
        tell(kProgram, error + L"\n" + fromDesignText(tlm::scene::engineUsage("tessaloom-engine")),
             true);
        return 2;
    }
    if (options.mode == TRunMode::Help) {
        tell(kProgram, fromDesignText(tlm::scene::engineUsage("tessaloom-engine")), false);
        return 0;
    }
    if (options.mode == TRunMode::Version) {
        tell(kProgram, versionText(), false);
        return 0;
    }
    const std::wstring path = options.containerFile.empty() ? ownFilePath() : options.containerFile;
    TContainerFile file;
    if (!file.open(path, &error))
        return complain(error);
    TPictures pictures;
    if (!loadPictures(file, &pictures, &error))
        return complain(path + L": " + error);
    switch (options.mode) {
    case TRunMode::Snapshot:
        return runSnapshot(file, pictures, options);
    case TRunMode::Config:
        return runConfig(file, pictures, options);
    default: {
        TSaverRun run(file, pictures, options);
        return run.run();
    }
    }
}
