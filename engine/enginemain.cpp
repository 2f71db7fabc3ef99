#include "engine/enginemain.h"

#include "engine/commandline.h"
#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginerun.h"
#include "engine/idlewatch.h"
#include "engine/idlewatcherimage.h"
#include "platform/scratchmark.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace tlm::engine {

namespace {

// Returns the failure status, so that a caller can report and leave in one statement.
int complain(const QString& message)
{
    std::fprintf(stderr, "tessaloom-engine: %s\n", qPrintable(message));
    return 1;
}

bool needsDisplay(const EngineOptions& o)
{
    return o.mode != RunMode::Snapshot && !(o.mode == RunMode::Config && o.printConfig);
}

// The file this program runs from: a container is its own engine.
QString ownExecutablePath(const char* argv0)
{
#if defined(Q_OS_LINUX)
    // The link names the running file even when argv[0] is a bare name found through PATH.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!self.isEmpty())
        return self;
#endif
    return QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
}

// A saver started without a session (by XScreenSaver from an X login
// without one, say) would print Qt's complaint about the missing runtime
// folder at every start into the session's log; Qt falls back by itself.
QtMessageHandler g_qtMessages = nullptr;
void quietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_qtMessages)
        g_qtMessages(type, context, message);
}

// "--on-idle": the file must play before anything waits to show it.
int watchForIdle(int argc, char** argv, const EngineOptions& options, const QString& path)
{
    {
        TContainer container;
        if (!container.open(path))
            return complain(container.errorMessage());
    }
    IdleWatchOptions watch;
    watch.idleMs = idleMsFor(options.idleMinutes);
    watch.program = ownExecutablePath(argv[0]);
    if (!options.containerPath.isEmpty())
        watch.arguments << QFileInfo(options.containerPath).absoluteFilePath();
    watch.arguments << QStringLiteral("/s");
    if (options.mute)
        watch.arguments << QStringLiteral("--mute");
    execIdleWatcher(watch);
    return runIdleWatch(argc, argv, watch);
}

} // namespace

int runEngine(int argc, char** argv)
{
    g_qtMessages = qInstallMessageHandler(quietQtMessages);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const ParsedCommandLine parsed =
        parseCommandLine(args, qEnvironmentVariable("XSCREENSAVER_WINDOW"));
    const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()
                                     : QStringLiteral("tessaloom-engine");
    if (!parsed.ok) {
        std::fprintf(stderr, "tessaloom-engine: %s\n%s", qPrintable(parsed.error),
                     qPrintable(usageText(program)));
        return 2;
    }
    const EngineOptions& options = parsed.options;
    if (options.mode == RunMode::Help) {
        std::printf("%s", qPrintable(usageText(program)));
        return 0;
    }
    if (options.mode == RunMode::Version) {
        std::printf("Tessaloom screensaver %s\n", TESSALOOM_VERSION);
        return 0;
    }
    // Snapshots and printed texts need no display.
    if (!needsDisplay(options) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The container first: a file that cannot be played is refused the same
    // way with or without a display.
    const QString path =
        options.containerPath.isEmpty() ? ownExecutablePath(argv[0]) : options.containerPath;
    if (options.mode == RunMode::OnIdle)
        return watchForIdle(argc, argv, options, path);
    TContainer container;
    if (!container.open(path)) {
        if (options.containerPath.isEmpty())
            return complain(container.errorMessage() +
                            QStringLiteral("; name a container on the command line"));
        return complain(container.errorMessage());
    }
    TEngineDesign design;
    QString error;
    const bool loaded = options.mode == RunMode::Config
                            ? configDesign(container, &design, &error)
                            : loadEngineDesign(container, &design, &error);
    if (!loaded)
        return complain(QStringLiteral("%1: %2").arg(path, error));

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (needsDisplay(options) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return complain(QStringLiteral("no display available"));
#endif
    QApplication app(argc, argv);
    // Scratch folders of engine runs that were killed.
    removeStaleScratchFolders(QStringLiteral("tessaloom-engine"));
    QApplication::setApplicationName(QStringLiteral("tessaloom-engine"));
    QApplication::setApplicationVersion(QStringLiteral(TESSALOOM_VERSION));

    switch (options.mode) {
    case RunMode::Snapshot:
        return runSnapshot(container, design, options);
    case RunMode::Config:
        return runConfig(design, options);
    default: {
        installStopSignals();
        int status = 0;
        {
            TEngineRun run(container, design, options);
            if (!run.start(&error))
                return complain(error);
            status = app.exec();
        } // the run's scratch folder is removed here
        endByStopSignal();
        return status;
    }
    }
}

} // namespace tlm::engine
