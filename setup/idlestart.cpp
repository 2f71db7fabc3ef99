#include "setup/idlestart.h"

#include "platform/errors.h"
#include "platform/idlewatcherlock.h"
#include "platform/terminationcleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <signal.h>

namespace tlm {

QString idleAutostartPath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/tessaloom-on-idle.desktop");
}

QByteArray desktopExecArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A literal percent sign is a field code of its own; the value is a
    // string, whose reader takes a backslash as an escape.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted.toUtf8();
}

namespace {
QByteArray execLine(const QString& saverPath, int minutes)
{
    return desktopExecArgument(saverPath) + " --on-idle " + QByteArray::number(minutes);
}

QByteArray entryValue(const QByteArray& entry, const QByteArray& key)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    return {};
}
} // namespace

QByteArray idleAutostartEntry(const QString& saverPath, const QString& title, int minutes)
{
    QByteArray name = title.toUtf8();
    name.replace('\\', "\\\\");
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           name +
           " when idle\n"
           "Comment=Starts the screensaver after " +
           QByteArray::number(minutes) +
           " minutes without input\n"
           "Exec=" +
           execLine(saverPath, minutes) +
           "\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

void installIdleStart(const QString& saverPath, const QString& title, int minutes)
{
    const QString path = idleAutostartPath();
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile out(path);
    const QByteArray entry = idleAutostartEntry(saverPath, title, minutes);
    if (!out.open(QIODevice::WriteOnly) || out.write(entry) != entry.size() || !out.commit())
        throw TError(QStringLiteral("The autostart entry %1 could not be written: %2")
                         .arg(path, out.errorString()));
    if (qEnvironmentVariableIsSet("TESSALOOM_SETUP_NO_IDLE_START"))
        return;
    // This program blocks the signals that end it; the watcher must end on
    // them (a newer watcher or an uninstall sends SIGTERM).
    const EndingSignalsUnblocked unblocked;
    QProcess::startDetached(saverPath, {QStringLiteral("--on-idle"), QString::number(minutes)});
}

bool removeIdleStart(const QString& saverPath)
{
    const QString path = idleAutostartPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray exec = entryValue(file.readAll(), "Exec");
    file.close();
    if (!exec.startsWith(desktopExecArgument(saverPath) + ' '))
        return false;
    return QFile::remove(path);
}

qint64 endIdleWatcher(const QString& saverPath)
{
    const qint64 watcher = idleWatcherLockHolder();
    if (!watcher || !processNamesProgram(watcher, saverPath) || ::kill(pid_t(watcher), SIGTERM))
        return 0;
    // The watcher ends its screensaver first; it has let go once the lock
    // is free (or another watcher holds it).
    for (int waited = 0; waited < 5000 && idleWatcherLockHolder() == watcher; waited += 50)
        QThread::msleep(50);
    return watcher;
}

} // namespace tlm
