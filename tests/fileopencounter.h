#pragma once

#include <QString>

namespace tlm::test {

// Counts the times a file is opened, by this process or any other, as the
// kernel sees them (inotify).
class FileOpenCounter {
public:
    explicit FileOpenCounter(const QString& path);
    ~FileOpenCounter();
    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }
    // The opens since the last call; an open is queued as it happens.
    int take();

private:
    int m_fd = -1;
    int m_watch = -1;
};

} // namespace tlm::test
