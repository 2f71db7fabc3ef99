#include "engine/commandline.h"

#include <QRegularExpression>

namespace tlm::engine {

bool parseWindowId(const QString& text, quint64* id)
{
    bool ok = false;
    quint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else if (!text.isEmpty() && text.front().isDigit())
        value = text.toULongLong(&ok, 10);
    if (!ok || value == 0)
        return false;
    *id = value;
    return true;
}

namespace {

// About 24 days: a moment beyond it is no snapshot anyone waits for.
constexpr qint64 kMaxSnapshotMs = 2147483647;
// A day: longer than any session stays idle unattended.
constexpr int kMaxIdleMinutes = 1440;

bool parseSize(const QString& text, QSize* size)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return false;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > 16384 || h > 16384)
        return false;
    *size = QSize(w, h);
    return true;
}

// "/s", "-S", "/p:123", "/p123": the letter, and what follows it (after an
// optional ':'). Returns 0 when `arg` is not of that form.
// Options every XScreenSaver hack accepts; they mean nothing to us. The
// number of values each takes.
int xscreensaverIgnoredOption(const QString& arg)
{
    const QString name = arg.startsWith(QLatin1String("--")) ? arg.mid(1) : arg;
    if (name == QLatin1String("-fps") || name == QLatin1String("-no-fps") ||
        name == QLatin1String("-install"))
        return 0;
    if (name == QLatin1String("-delay") || name == QLatin1String("-visual"))
        return 1;
    return -1;
}

QChar windowsSwitch(const QString& arg, QString* rest)
{
    if (arg.size() < 2 || (arg[0] != QLatin1Char('/') && arg[0] != QLatin1Char('-')) ||
        arg.startsWith(QLatin1String("--")))
        return QChar();
    const QChar letter = arg[1].toLower();
    if (letter != QLatin1Char('s') && letter != QLatin1Char('c') && letter != QLatin1Char('p'))
        return QChar();
    QString tail = arg.mid(2);
    if (tail.startsWith(QLatin1Char(':')))
        tail = tail.mid(1);
    // "/screen" is no switch of ours; only an ID may follow the letter.
    if (!tail.isEmpty() && !tail.front().isDigit())
        return QChar();
    *rest = tail;
    return letter;
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& args, const QString& xscreensaverWindow)
{
    ParsedCommandLine r;
    EngineOptions& o = r.options;
    auto fail = [&r](const QString& message) {
        r.ok = false;
        r.error = message;
        return r;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto next = [&](QString* value) {
            if (i + 1 >= args.size())
                return false;
            *value = args[++i];
            return true;
        };
        QString rest;
        const QChar letter = windowsSwitch(arg, &rest);
        if (letter == QLatin1Char('s')) {
            o.mode = RunMode::FullScreen;
        } else if (letter == QLatin1Char('c')) {
            // "/c:HWND" or "/c HWND" names the dialog's parent; a dialog of
            // our own needs none, but the ID is no container name.
            quint64 parent = 0;
            if (rest.isEmpty() && i + 1 < args.size() && parseWindowId(args[i + 1], &parent))
                ++i;
            o.mode = RunMode::Config;
        } else if (letter == QLatin1Char('p')) {
            QString id = rest;
            if (id.isEmpty() && !next(&id))
                return fail(QStringLiteral("%1 needs a window ID").arg(arg));
            if (!parseWindowId(id, &o.windowId))
                return fail(QStringLiteral("%1: not a window ID: %2").arg(arg, id));
            o.mode = RunMode::Embedded;
        } else if (arg == QLatin1String("--root") || arg == QLatin1String("-root")) {
            if (!xscreensaverWindow.isEmpty()) {
                if (!parseWindowId(xscreensaverWindow.trimmed(), &o.windowId))
                    return fail(QStringLiteral("XSCREENSAVER_WINDOW is not a window ID: %1")
                                    .arg(xscreensaverWindow));
                o.mode = RunMode::Embedded;
            } else {
                o.mode = RunMode::FullScreen;
            }
        } else if (arg == QLatin1String("--window-id") || arg == QLatin1String("-window-id")) {
            QString id;
            if (!next(&id))
                return fail(QStringLiteral("%1 needs a window ID").arg(arg));
            if (!parseWindowId(id, &o.windowId))
                return fail(QStringLiteral("%1: not a window ID: %2").arg(arg, id));
            o.mode = RunMode::Embedded;
        } else if (arg == QLatin1String("--window") || arg == QLatin1String("-window")) {
            o.mode = RunMode::Window;
        } else if (arg == QLatin1String("--snapshot")) {
            QString ms;
            if (!next(&ms) || !next(&o.snapshotFile))
                return fail(QStringLiteral("--snapshot needs a time in milliseconds and a file"));
            bool ok = false;
            o.snapshotMs = ms.toLongLong(&ok);
            if (!ok || o.snapshotMs < 0 || o.snapshotMs > kMaxSnapshotMs || !ms.front().isDigit())
                return fail(QStringLiteral("--snapshot: not a time in milliseconds: %1").arg(ms));
            o.mode = RunMode::Snapshot;
        } else if (arg == QLatin1String("--size")) {
            QString size;
            if (!next(&size) || !parseSize(size, &o.size))
                return fail(QStringLiteral("--size needs WIDTHxHEIGHT (1 to 16384 each)"));
        } else if (arg == QLatin1String("--step")) {
            QString ms;
            bool ok = false;
            if (next(&ms))
                o.snapshotStepMs = ms.toLongLong(&ok);
            if (!ok || o.snapshotStepMs < 1)
                return fail(QStringLiteral("--step needs a number of milliseconds"));
        } else if (const int values = xscreensaverIgnoredOption(arg); values >= 0) {
            QString value;
            if (values == 1 && !next(&value))
                return fail(QStringLiteral("%1 needs a value").arg(arg));
        } else if (arg == QLatin1String("--on-idle")) {
            QString minutes;
            bool ok = false;
            if (next(&minutes))
                o.idleMinutes = minutes.toInt(&ok);
            if (!ok || o.idleMinutes < 1 || o.idleMinutes > kMaxIdleMinutes)
                return fail(QStringLiteral("--on-idle needs a number of minutes (1 to %1)")
                                .arg(kMaxIdleMinutes));
            o.mode = RunMode::OnIdle;
        } else if (arg == QLatin1String("--print-config")) {
            o.printConfig = true;
        } else if (arg == QLatin1String("--mute")) {
            o.mute = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.mode = RunMode::Help;
        } else if (arg == QLatin1String("--version")) {
            o.mode = RunMode::Version;
        } else if (arg.startsWith(QLatin1Char('-')) ||
                   (arg.startsWith(QLatin1Char('/')) && arg.size() == 2)) {
            return fail(QStringLiteral("unknown option %1").arg(arg));
        } else if (o.containerPath.isEmpty()) {
            o.containerPath = arg;
        } else {
            return fail(QStringLiteral("more than one container named: %1").arg(arg));
        }
    }
    return r;
}

QString usageText(const QString& program)
{
    return QStringLiteral(
               "Usage: %1 [CONTAINER] [MODE]\n"
               "Plays a Tessaloom screensaver: the container it is part of, or CONTAINER.\n"
               "  /s                 full screen on every screen\n"
               "  /c                 configuration (also with no argument)\n"
               "  /p ID, /p:ID       inside the window ID\n"
               "  --root             inside XSCREENSAVER_WINDOW, else full screen\n"
               "  --window-id ID     inside the window ID\n"
               "  --window           in an ordinary window\n"
               "  --snapshot MS OUT.png [--size WxH]\n"
               "                     render the frame at MS milliseconds into OUT.png\n"
               "  --step MS          with --snapshot: run the clock up in steps of MS\n"
               "  --print-config     with /c: print the configuration texts\n"
               "  --mute             no sound\n"
               "  --on-idle MIN      stay in the background and show the screensaver full\n"
               "                     screen whenever the session has been idle MIN minutes\n"
               "  -fps, -no-fps, -delay N, -install, -visual V\n"
               "                     given by XScreenSaver to every hack; ignored\n"
               "On SIGTERM or SIGINT it stops, cleans up and ends by that signal.\n")
        .arg(program);
}

} // namespace tlm::engine
