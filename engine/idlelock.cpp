#include "engine/idlelock.h"

#include "platform/idlewatcherlock.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tlm::engine {

namespace {

// How long the watcher before gets to end after SIGTERM.
constexpr int kGiveWayMs = 5000;
constexpr int kRetryMs = 50;

struct flock writeLock()
{
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return lock;
}

} // namespace

TIdleLock::~TIdleLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

QString TIdleLock::path()
{
    return idleWatcherLockPath();
}

bool TIdleLock::acquire(QString* error)
{
    const QString file = path();
    // Close-on-exec: the screensaver started later holds no copy.
    m_fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                  0600);
    if (m_fd < 0) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    pid_t asked = 0;
    for (int waited = 0; waited <= kGiveWayMs; waited += kRetryMs) {
        struct flock lock = writeLock();
        if (::fcntl(m_fd, F_SETLK, &lock) == 0)
            return true;
        if (errno != EACCES && errno != EAGAIN)
            break;
        struct flock holder = writeLock();
        if (::fcntl(m_fd, F_GETLK, &holder) == 0 && holder.l_type != F_UNLCK && holder.l_pid > 0 &&
            holder.l_pid != asked) {
            asked = holder.l_pid;
            ::kill(asked, SIGTERM);
        }
        QThread::msleep(kRetryMs);
    }
    *error = asked
                 ? QStringLiteral("the idle watcher running as process %1 does not end").arg(asked)
                 : QStringLiteral("cannot lock %1: %2")
                       .arg(file, QString::fromLocal8Bit(strerror(errno)));
    ::close(m_fd);
    m_fd = -1;
    return false;
}

} // namespace tlm::engine
