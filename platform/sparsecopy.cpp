/*
 * Copies a file stretch by stretch: copyFileKeepingHoles() asks the file system where data begin
 * and end, copyRange() copies each stretch to the same offset, and a final ftruncate sets the
 * length. What is skipped is not written and so reads as zeros in the target.
 */
#include "platform/sparsecopy.h"

#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace tlm {

namespace {
class FileHandle {
public:
    explicit FileHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return m_fd; }
    // The member is cleared before the close so that the destructor does not close the same number
    // again, which may by then belong to another file.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};
} // namespace

namespace {
// Copies `count` bytes at `offset` of `in` to the same offset of `out`,
// inside the kernel (copy_file_range) where it can, else through a buffer.
bool copyRange(int in, int out, off_t offset, off_t count)
{
    off_t from = offset;
    off_t to = offset;
    off_t left = count;
    while (left > 0) {
        const ssize_t n =
            ::copy_file_range(in, &from, out, &to, size_t(qMin<off_t>(left, 1 << 30)), 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n == 0)
            return false; // the source ended early
        if (errno == EINTR)
            continue;
        // These errors lead to the buffered copy; others, such as a full disk, end the copy at
        // once.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
            errno != EBADF)
            return false;
        // The rest through a buffer, from where the kernel stopped.
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        while (left > 0) {
            const ssize_t r =
                ::pread(in, chunk.data(), size_t(qMin<off_t>(left, chunk.size())), from);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            for (ssize_t done = 0; done < r;) {
                const ssize_t w =
                    ::pwrite(out, chunk.constData() + done, size_t(r - done), to + done);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return false;
                done += w;
            }
            from += r;
            to += r;
            left -= r;
        }
    }
    return true;
}
} // namespace

bool copyFileKeepingHoles(const QString& source, const QString& target)
{
    QFile input;
    if (!openRegularFile(input, source))
        return false;
    const int in = input.handle();
    // O_EXCL refuses an existing name, so the unlink further down can only concern a target
    // created here.
    FileHandle out(::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd() < 0)
        return false;
    const off_t size = ::lseek(in, 0, SEEK_END);
    bool ok = size >= 0;
    // With 3 MiB of which only the second holds data, the first round finds data at 1 MiB and a
    // hole at 2 MiB and copies 1 MiB. The next SEEK_DATA fails with ENXIO, and ftruncate adds the
    // last hole.
    for (off_t at = 0; ok && at < size;) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            ok = errno == ENXIO; // only a hole up to the end
            if (errno == EINVAL) // no hole support: one piece
                ok = copyRange(in, out.fd(), at, size - at);
            break;
        }
        // Without a usable answer the data are taken to reach the end; the size read at the start
        // stays the limit if the file grows.
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        ok = copyRange(in, out.fd(), data, hole - data);
        at = hole;
    }
    // The length, holes at the end included.
    ok = ok && ::ftruncate(out.fd(), size) == 0;
    // close() stands first so that it runs even when the copy failed; its own failure counts too,
    // since it can report a late write error.
    if (!out.close() || !ok) {
        ::unlink(QFile::encodeName(target).constData());
        return false;
    }
    return true;
}

} // namespace tlm
