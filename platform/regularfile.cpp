#include "platform/regularfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlm {

// The type bits of a mode form one value, not separate flags, so they are masked with S_IFMT and
// compared whole.
QString fileKindName(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFIFO:
        return QStringLiteral("a named pipe");
    case S_IFCHR:
        return QStringLiteral("a character device");
    case S_IFBLK:
        return QStringLiteral("a block device");
    case S_IFSOCK:
        return QStringLiteral("a socket");
    case S_IFDIR:
        return QStringLiteral("a folder");
    default:
        return QStringLiteral("not a plain file");
    }
}

namespace {
void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

// After the open, each failing path closes the descriptor itself; on success AutoCloseHandle
// passes that duty to `file`.
bool openRegularFile(QFile& file, const QString& path, QString* why)
{
    if (path.isEmpty()) {
        setWhy(why, QStringLiteral("no file name"));
        return false;
    }
    // O_NOCTTY keeps a terminal from becoming the controlling terminal before fstat has refused
    // it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setWhy(why, systemReason(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // close() may change errno, so the cause is kept first.
        const int error = errno;
        ::close(fd);
        setWhy(why, systemReason(error));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        setWhy(why, QStringLiteral("it is not a regular file (%1)")
                        .arg(fileKindName(unsigned(st.st_mode))));
        return false;
    }
    // Reads of a regular file never block; the flag only guarded the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setWhy(why, file.errorString());
        return false;
    }
    return true;
}

QByteArray readAllBytes(QFile& file)
{
    // Read, not mapped: a file cut short by another program while it is
    // looked at must give a short read, never a SIGBUS.
    QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? bytes : QByteArray();
}

bool readRegularFile(const QString& path, qint64 limit, QByteArray* bytes, QString* why)
{
    QFile file;
    if (!openRegularFile(file, path, why))
        return false;
    const qint64 size = file.size();
    if (size > limit) {
        setWhy(why, QStringLiteral("it is %1 bytes, more than the %2 bytes such a file can hold")
                        .arg(size)
                        .arg(limit));
        return false;
    }
    // What the size promised, and not a byte more should the file grow meanwhile.
    QByteArray data = file.read(size);
    // A file that reports size 0 but yields a byte, as many under /proc do, counts as grown and is
    // refused.
    const bool grew = !file.read(1).isEmpty();
    if (file.error() != QFileDevice::NoError) {
        setWhy(why, file.errorString());
        return false;
    }
    if (data.size() != size || grew) {
        setWhy(why, QStringLiteral("it changed while it was read"));
        return false;
    }
    *bytes = std::move(data);
    return true;
}

// A write may take part of the data: if 60 of 100 bytes are taken, the next call starts at byte 60
// with 40 left. A result of 0 counts as failure, as the loop might otherwise never end. Empty
// input succeeds without a write.
bool writeFully(QFileDevice& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString targetProblem(const QString& path)
{
    struct stat st;
    // stat follows a symbolic link to what it names; a dangling link or a
    // new name is fine.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    if (S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("it is not a regular file (%1); only a regular file or a new name is "
                          "written")
        .arg(fileKindName(unsigned(st.st_mode)));
}

} // namespace tlm
