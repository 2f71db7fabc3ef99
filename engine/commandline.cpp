#include "engine/commandline.h"

namespace tlm::engine {

ParsedCommandLine parseCommandLine(const QStringList& args, const QString& xscreensaverWindow)
{
    std::vector<std::string> utf8;
    utf8.reserve(size_t(args.size()));
    for (const QString& arg : args)
        utf8.push_back(arg.toStdString());
    const scene::TParsedArguments parsed =
        scene::parseEngineArguments(utf8, xscreensaverWindow.toStdString());
    ParsedCommandLine r;
    r.ok = parsed.ok;
    r.error = QString::fromStdString(parsed.error);
    const scene::TEngineArguments& a = parsed.arguments;
    EngineOptions& o = r.options;
    o.mode = a.mode;
    o.windowId = a.windowId;
    o.containerPath = QString::fromStdString(a.containerPath);
    o.snapshotMs = a.snapshotMs;
    o.snapshotFile = QString::fromStdString(a.snapshotFile);
    o.size = QSize(a.width, a.height);
    o.snapshotStepMs = a.stepMs;
    o.printConfig = a.printConfig;
    o.mute = a.mute;
    o.exitAfterMs = a.exitAfterMs;
    o.idleMinutes = a.idleMinutes;
    return r;
}

QString usageText(const QString& program)
{
    return QString::fromStdString(scene::engineUsage(program.toStdString()));
}

} // namespace tlm::engine
