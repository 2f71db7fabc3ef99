#include "platform/scratchmark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace tlm {

quint64 processStartTime(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold spaces and brackets,
    // so the fields are counted after the last ")"; the start time is the
    // 22nd field, the 20th after the name.
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

QString markedScratchTemplate(const QString& prefix)
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QDir::tempPath() +
           QStringLiteral("/%1-%2-%3-XXXXXX").arg(prefix).arg(pid).arg(processStartTime(pid));
}

namespace {

// The process id and start time in "PREFIX-PID-START-XXXXXX", or false for a
// name not made by markedScratchTemplate() with this prefix. Parsed by hand:
// a regular expression's first match registers a per-thread stack, which
// waits for the dynamic loader when another thread is loading a library.
bool parseMark(const QString& name, const QString& prefix, qint64* pid, quint64* start)
{
    if (!name.startsWith(prefix + QLatin1Char('-')))
        return false;
    const QStringList parts = name.mid(prefix.size() + 1).split(QLatin1Char('-'));
    if (parts.size() != 3 || parts[2].size() != 6)
        return false;
    const auto digits = [](const QString& s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
    };
    const bool tagOk = std::all_of(parts[2].begin(), parts[2].end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
    if (!digits(parts[0]) || !digits(parts[1]) || !tagOk)
        return false;
    *pid = parts[0].toLongLong();
    *start = parts[1].toULongLong();
    return true;
}

} // namespace

int removeStaleScratchFolders(const QString& prefix)
{
    const QDir temp(QDir::tempPath());
    int removed = 0;
    const QStringList names =
        temp.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        qint64 pid = 0;
        quint64 start = 0;
        if (!parseMark(name, prefix, &pid, &start))
            continue;
        const QString path = temp.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (pid > 0 && start > 0 && processStartTime(pid) == start)
            continue; // its run is still going
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace tlm
