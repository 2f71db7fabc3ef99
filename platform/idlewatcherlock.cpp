#include "platform/idlewatcherlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tlm {

QString idleWatcherLockPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("tessaloom-on-idle.lock"));
    return QDir::temp().filePath(QStringLiteral("tessaloom-on-idle-%1.lock").arg(::getuid()));
}

qint64 idleWatcherLockHolder(const QString& lockPath)
{
    const int fd =
        ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool asked = ::fcntl(fd, F_GETLK, &lock) == 0;
    ::close(fd);
    return asked && lock.l_type != F_UNLCK && lock.l_pid > 0 ? lock.l_pid : 0;
}

bool processNamesProgram(qint64 pid, const QString& path)
{
    const QString program = QFileInfo(path).canonicalFilePath();
    if (pid <= 0 || program.isEmpty())
        return false;
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    if (QFileInfo(process + QStringLiteral("/exe")).canonicalFilePath() == program)
        return true;
    QFile cmdline(process + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> words = cmdline.readAll().split('\0');
    for (qsizetype i = 1; i < words.size(); ++i)
        if (!words[i].isEmpty() && QDir::isAbsolutePath(QFile::decodeName(words[i])) &&
            QFileInfo(QFile::decodeName(words[i])).canonicalFilePath() == program)
            return true;
    return false;
}

} // namespace tlm
