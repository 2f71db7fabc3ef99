#pragma once

#include "scenecore/engineargs.h"

#include <string>
#include <vector>

namespace tlm::win {

using TRunMode = scene::TEngineMode;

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
    // A run ends after this many milliseconds and writes what its windows
    // are (for tests); 0: until the user ends it.
    long long exitAfterMs = 0;
};

// The engine's arguments as the screen core reads them for both engines
// (scenecore/engineargs.h). False with `error` set for a usage error.
bool parseArguments(const std::vector<std::wstring>& args, TArguments* out, std::wstring* error);

} // namespace tlm::win
