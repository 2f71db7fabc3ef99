#pragma once

#include "scenecore/engineargs.h"

#include <string>
#include <vector>

namespace tlm::win {

using TRunMode = scene::TEngineMode;

// The screen core's arguments, with the window handle and the paths as
// this program uses them.
struct TArguments : scene::TEngineArguments {
    unsigned long long parentWindow = 0; // /p HWND, /c:HWND
    std::wstring containerFile;          // empty: this program's own file
    std::wstring snapshotPath;
};

// The engine's arguments as the screen core reads them for both engines
// (scenecore/engineargs.h). False with `error` set for a usage error.
bool parseArguments(const std::vector<std::wstring>& args, TArguments* out, std::wstring* error);

} // namespace tlm::win
