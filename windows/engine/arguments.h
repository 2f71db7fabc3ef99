#pragma once

#include <string>
#include <vector>

namespace tlm::win {

enum class TRunMode { Config, FullScreen, Preview, Window, Snapshot };

struct TArguments {
    TRunMode mode = TRunMode::Config;
    unsigned long long parentWindow = 0; // /p HWND, /c:HWND
    std::wstring containerPath;          // empty: this program's own file
    long long snapshotMs = 0;
    std::wstring snapshotFile;
    int width = 1920;
    int height = 1080;
    long long stepMs = 0;
    // Configuration: print the dialog's texts instead of waiting for OK.
    bool printConfig = false;
    bool mute = false;
    // A window run ends after this many milliseconds and writes what its
    // windows are (for tests); 0: until the user ends it.
    long long exitAfterMs = 0;
};

// The screensaver arguments as Windows passes them ("/s", "/c", "/c:HWND",
// "/p HWND"; any case, "-" for "/", an ID after ":" or as the next argument),
// and ours: "--snapshot MS FILE.bmp", "--size WxH", "--step MS",
// "--print-config", "--window", "--mute" and a container's path. False with
// `error` set for a usage error.
bool parseArguments(const std::vector<std::wstring>& args, TArguments* out, std::wstring* error);

// A window handle in decimal or with a "0x" prefix in hexadecimal.
bool parseWindowHandle(const std::wstring& text, unsigned long long* value);

} // namespace tlm::win
