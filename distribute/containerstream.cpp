#include "distribute/containerstream.h"

#include "distribute/containerwriter.h"
#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/sendfile.h>
#include <sys/vfs.h>
#endif

namespace tlm {

namespace {

// Written bytes are handed to the disk in steps of this size, so the disk
// works while the build still reads and the final sync finds little left.
constexpr qint64 kWriteBackStep = qint64(16) << 20;

// The buffer of copies that the kernel cannot do by itself.
constexpr qint64 kCopyBuffer = qint64(1) << 20;

#ifdef Q_OS_LINUX
// Whether the kernel's own copy (copy_file_range, sendfile) is worth asking
// for into `fd`. It pays where the file system shares or hands off the
// blocks (Btrfs and XFS reflinks, NFS and SMB copies on the server). On ext4
// and tmpfs the kernel splices the page cache a page at a time, and a 1 MiB
// buffer is faster: bench_clips measured a 29.9 MB clip at a container's
// payload offset, with fdatasync, at 51.7 ms through copy_file_range and
// 43.3 ms through the buffer.
bool kernelCopyPays(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return true;
    return fs.f_type != EXT4_SUPER_MAGIC && fs.f_type != TMPFS_MAGIC;
}
#endif

void throwTooLarge(qint64 limit)
{
    throw TError(QStringLiteral("The container would be larger than %1 bytes").arg(limit));
}

} // namespace

TContainerStream::TContainerStream(const QString& target, qint64 limit)
    : m_target(target)
    , m_limit(limit)
    , m_file(target)
    , m_kept(TTargetOwnership::of(target))
{
    if (target.isEmpty() || QFileInfo(target).isDir())
        throwCannotCreate(target);
    if (const QString problem = targetProblem(target); !problem.isEmpty())
        throwCannotCreate(target, problem);
    if (!m_file.open(QIODevice::WriteOnly))
        throwCannotCreate(target, m_file.errorString());
    m_fd = m_file.handle();
    if (m_fd < 0)
        fail();
}

TContainerStream::~TContainerStream()
{
    // A successful commit() has closed the file, so this cancels just an uncommitted one.
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void TContainerStream::fail()
{
    // Read errno first, as cancelling makes system calls that may change it. For the same reason
    // fail() must directly follow the call that failed.
    const int error = errno;
    m_file.cancelWriting();
    if (error != 0)
        throwCannotCreate(m_target, QString::fromLocal8Bit(std::strerror(error)));
    throwCannotCreate(m_target);
}

void TContainerStream::wrote(qint64 end)
{
    // Going back to fill an earlier block must not shrink the recorded size, hence the maximum.
    m_size = std::max(m_size, end);
#ifdef Q_OS_LINUX
    // With writes ending at 10 and then 20 MiB, the first starts nothing and the second hands over
    // bytes 0 to 20 MiB. After a seek back the difference is negative, so such blocks wait for the
    // final sync.
    if (end - m_flushedTo >= kWriteBackStep) {
        // Only a start: the sync in commit() is what makes the file durable.
        ::sync_file_range(m_fd, m_flushedTo, end - m_flushedTo, SYNC_FILE_RANGE_WRITE);
        m_flushedTo = end;
    }
#endif
}

void TContainerStream::writeAt(const char* data, qint64 length, qint64 offset)
{
    for (qint64 done = 0; done < length;) {
        const ssize_t n = ::pwrite(m_fd, data + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // pwrite may store less than asked, and the loop carries on from there. A result of 0
        // counts as failure, since retrying it could go on forever.
        if (n <= 0)
            fail();
        done += n;
    }
    wrote(offset + length);
}

void TContainerStream::extendTo(qint64 size)
{
    // writeAt() advances m_size through wrote(), which ends the loop. A gap of 150 KiB is filled
    // in pieces of 64, 64 and 22 KiB.
    static const std::vector<char> zeros(size_t(64) << 10, '\0');
    while (m_size < size) {
        const qint64 n = std::min<qint64>(size - m_size, qint64(zeros.size()));
        writeAt(zeros.data(), n, m_size);
    }
}

void TContainerStream::write(const char* data, qint64 length)
{
    if (length <= 0)
        return;
    // Checked before the gap is filled, so a refused write adds no bytes.
    if (m_position + length > m_limit)
        throwTooLarge(m_limit);
    extendTo(m_position);
    writeAt(data, length, m_position);
    m_position += length;
}

void TContainerStream::writeFrom(QFileDevice& file, qint64 length, const QString& what)
{
    const qint64 end = m_position + length;
    if (end > m_limit)
        throw TError(QStringLiteral("%1: the container would be larger than %2 bytes")
                         .arg(what)
                         .arg(m_limit));
    // An entry of no bytes still starts within the file: its pointer is read
    // back against the file's end.
    extendTo(m_position);
    if (length <= 0)
        return;
    // copyAt() works at explicit offsets and leaves the source's own position alone; the seek
    // afterwards makes the file look as if it had been read normally.
    const qint64 from = file.pos();
    copyAt(file.handle(), from, length, m_position, what, file.fileName());
    file.seek(from + length);
    m_position = end;
}

void TContainerStream::copyAt(int in, qint64 from, qint64 length, qint64 offset,
                              const QString& what, const QString& source)
{
    const auto readFailed = [&] {
        throw TError(QStringLiteral("%1: cannot read file %2").arg(what, source));
    };
    if (in < 0)
        readFailed();
    qint64 done = 0;
#ifdef Q_OS_LINUX
    // In the kernel, file to file, where that pays; where it cannot
    // (another file system type, an old kernel), sendfile, and then a buffer.
    const bool kernelPays = kernelCopyPays(m_fd);
    bool kernel = kernelPays;
    while (kernel && done < length) {
        loff_t inAt = from + done;
        loff_t outAt = offset + done;
        const ssize_t n = ::copy_file_range(in, &inAt, m_fd, &outAt,
                                            size_t(std::min(length - done, kWriteBackStep)), 0);
        if (n > 0) {
            done += n;
            wrote(offset + done);
        } else if (n == 0) {
            readFailed();
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                   errno == EBADF) {
            kernel = false;
        } else if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
            fail();
        } else if (errno != EINTR) {
            readFailed();
        }
    }
    bool sent = kernelPays && done < length && ::lseek(m_fd, off_t(offset + done), SEEK_SET) >= 0;
    while (sent && done < length) {
        off_t inAt = off_t(from + done);
        const ssize_t n =
            ::sendfile(m_fd, in, &inAt, size_t(std::min(length - done, kWriteBackStep)));
        if (n > 0) {
            done += n;
            wrote(offset + done);
        } else if (n == 0) {
            readFailed();
        } else if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) {
            fail();
        } else if (errno != EINTR) {
            sent = false;
        }
    }
#endif
    if (done == length)
        return;
    std::vector<char> chunk(size_t(std::min(kCopyBuffer, length - done)));
    while (done < length) {
        const ssize_t n = ::pread(in, chunk.data(), std::min(chunk.size(), size_t(length - done)),
                                  off_t(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            readFailed();
        writeAt(chunk.data(), n, offset + done);
        done += n;
    }
}

void TContainerStream::commit(QFileDevice::Permissions executableFrom)
{
    m_kept.applyTo(m_file, executableFrom);
    if (!m_file.commit())
        fail();
}

} // namespace tlm
