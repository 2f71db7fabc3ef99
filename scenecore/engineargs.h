#pragma once

#include <string>
#include <vector>

// The screensaver engine's arguments, one rule for the Linux and the Windows
// engine: the Windows screensaver switches ("/s", "/c", "/p ID"; any case,
// "-" for "/", an ID after ":" or as the next argument), XScreenSaver's
// ("--root", "--window-id ID", "--window" and the options it gives every
// hack) and our own. Texts are UTF-8; each engine converts its own.
namespace tlm::scene {

enum class TEngineMode {
    Config,     // "/c", or no argument at all
    FullScreen, // "/s", "--root" without XSCREENSAVER_WINDOW
    Embedded,   // "/p ID", "--window-id ID", "--root" with XSCREENSAVER_WINDOW
    Window,     // "--window": an ordinary window to try the screensaver in
    Snapshot,   // "--snapshot MS FILE": one frame rendered offscreen
    OnIdle,     // "--on-idle MIN": wait for the session to be idle, then "/s" (Linux)
    Help,
    Version,
};

// The longest time the arguments take (about 24 days), in milliseconds.
inline constexpr long long kMaxArgumentMs = 2147483647;
// The longest idle time "--on-idle" waits for: a day, in minutes.
inline constexpr int kMaxIdleMinutes = 1440;
// The largest snapshot side.
inline constexpr int kMaxSnapshotSide = 16384;

struct TEngineArguments {
    TEngineMode mode = TEngineMode::Config;
    // The host window for Embedded.
    unsigned long long windowId = 0;
    // "/c:ID": the configuration dialog's parent; 0 for none.
    unsigned long long configParent = 0;
    // The container to play; empty means the engine's own file.
    std::string containerPath;
    long long snapshotMs = 0;
    std::string snapshotFile;
    int width = 1920;
    int height = 1080;
    // When positive, the snapshot's clock runs up to its moment in steps of
    // this many milliseconds, as a window's clock would.
    long long stepMs = 0;
    // Configuration mode prints its texts instead of showing the dialog.
    bool printConfig = false;
    bool mute = false;
    // When positive, a run ends after this many milliseconds and says how
    // it ended (for tests).
    long long exitAfterMs = 0;
    // OnIdle: minutes without input before the screensaver starts.
    int idleMinutes = 0;
};

struct TParsedArguments {
    bool ok = true;
    std::string error;
    TEngineArguments arguments;
};

// `args` excludes the program name; `xscreensaverWindow` is the value of
// XSCREENSAVER_WINDOW (empty where there is none).
TParsedArguments parseEngineArguments(const std::vector<std::string>& args,
                                      const std::string& xscreensaverWindow = std::string());

// A window ID in decimal or with a "0x" prefix in hexadecimal; 0 names no
// window and is refused.
bool parseWindowId(const std::string& text, unsigned long long* id);

// The usage text, for `program`.
std::string engineUsage(const std::string& program);

} // namespace tlm::scene
