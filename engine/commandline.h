#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace tlm::engine {

enum class RunMode {
    Config,     // "/c", or no argument at all
    FullScreen, // "/s", "--root" without XSCREENSAVER_WINDOW
    Embedded,   // "/p ID", "--window-id ID", "--root" with XSCREENSAVER_WINDOW
    Window,     // "--window": an ordinary window to try the screensaver in
    Snapshot,   // "--snapshot MS OUT.png": one frame rendered offscreen
    OnIdle,     // "--on-idle MIN": wait for the session to be idle, then "/s"
    Help,
    Version,
};

struct EngineOptions {
    RunMode mode = RunMode::Config;
    // The host window for Embedded.
    quint64 windowId = 0;
    // The container to play; empty means the engine's own file.
    QString containerPath;
    qint64 snapshotMs = 0;
    QString snapshotFile;
    QSize size{1920, 1080};
    // When positive, the snapshot's clock runs up to its moment in steps of
    // this many milliseconds, as a window's clock would.
    qint64 snapshotStepMs = 0;
    // Configuration mode prints its texts instead of showing the dialog.
    bool printConfig = false;
    // No sound (snapshots never play any).
    bool mute = false;
    // OnIdle: minutes without input before the screensaver starts.
    int idleMinutes = 0;
};

struct ParsedCommandLine {
    bool ok = true;
    QString error;
    EngineOptions options;
};

// Both conventions: the Windows screensaver arguments ("/s", "/c", "/p ID";
// any case, "-" for "/", an ID after ":" or as the next argument) and
// XScreenSaver's ("--root", "--window-id ID", "--window"). `args` excludes
// the program name; `xscreensaverWindow` is the value of XSCREENSAVER_WINDOW.
ParsedCommandLine parseCommandLine(const QStringList& args,
                                   const QString& xscreensaverWindow = QString());

// A window ID in decimal or with a "0x" prefix in hexadecimal.
bool parseWindowId(const QString& text, quint64* id);

QString usageText(const QString& program);

} // namespace tlm::engine
