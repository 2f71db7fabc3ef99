#include "platform/scratchmark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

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

int removeStaleScratchFolders(const QString& prefix)
{
    const QRegularExpression mark(QStringLiteral("^%1-(\\d+)-(\\d+)-[A-Za-z0-9]{6}$")
                                      .arg(QRegularExpression::escape(prefix)));
    const QDir temp(QDir::tempPath());
    int removed = 0;
    const QStringList names =
        temp.entryList({prefix + QStringLiteral("-*")},
                       QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = mark.match(name);
        if (!m.hasMatch())
            continue;
        const QString path = temp.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        const quint64 start = m.captured(2).toULongLong();
        if (pid > 0 && start > 0 && processStartTime(pid) == start)
            continue; // its run is still going
        if (QDir(path).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace tlm
