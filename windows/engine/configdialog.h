#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tlm::win {

class TDib;

// "/c": the personalised "Config" bitmap and five texts, or the program's
// name and version; owned by `parent` when one is given. With `print`, the
// texts the dialog's controls hold are written to standard output and the
// dialog closes at once. Returns the exit status.
int runConfigDialog(const std::vector<std::wstring>& texts, const TDib* bitmap, HWND parent,
                    bool print);

} // namespace tlm::win
