#pragma once

#include "scenecore/engineargs.h"

#include <QSize>
#include <QString>
#include <QStringList>

namespace tlm::engine {

using RunMode = scene::TEngineMode;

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
    // When positive, a run ends after this many milliseconds and prints how
    // it ended (for tests).
    qint64 exitAfterMs = 0;
    // OnIdle: minutes without input before the screensaver starts.
    int idleMinutes = 0;
};

struct ParsedCommandLine {
    bool ok = true;
    QString error;
    EngineOptions options;
};

// The engine's arguments as the screen core reads them for both engines
// (scenecore/engineargs.h). `args` excludes the program name;
// `xscreensaverWindow` is the value of XSCREENSAVER_WINDOW.
ParsedCommandLine parseCommandLine(const QStringList& args,
                                   const QString& xscreensaverWindow = QString());

QString usageText(const QString& program);

} // namespace tlm::engine
