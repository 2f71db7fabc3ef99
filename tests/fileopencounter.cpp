#include "tests/fileopencounter.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace tlm::test {

FileOpenCounter::FileOpenCounter(const QString& path)
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // Closes are watched too: the kernel folds an event into the one before
    // it when the two are alike and still unread.
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
}

FileOpenCounter::~FileOpenCounter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileOpenCounter::take()
{
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return opens;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN)
                ++opens;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace tlm::test
