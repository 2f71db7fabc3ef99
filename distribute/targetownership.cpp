#include "distribute/targetownership.h"

#include "distribute/containerwriter.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace tlm {

TTargetOwnership TTargetOwnership::of(const QString& path)
{
    TTargetOwnership kept;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        kept.m_existed = true;
        kept.m_mode = unsigned(st.st_mode & 07777);
        kept.m_owner = unsigned(st.st_uid);
        kept.m_group = unsigned(st.st_gid);
    }
    return kept;
}

void TTargetOwnership::applyTo(QFileDevice& file, QFileDevice::Permissions executableFrom) const
{
    const QFileDevice::Permissions exe = executableFrom & kExecutableBits;
    if (!m_existed) {
        if (exe)
            file.setPermissions(file.permissions() | exe);
        return;
    }
    const int fd = file.handle();
    if (fd < 0)
        return;
    // Another user's file keeps its owner only for root; the group where
    // we belong to it. Failing that, the file is ours, as any new one.
    if (::fchown(fd, uid_t(m_owner), gid_t(m_group)) != 0)
        (void)!::fchown(fd, uid_t(-1), gid_t(m_group));
    // After the owner: changing it may clear set-id bits, which stay as they were.
    ::fchmod(fd, mode_t(m_mode | (exe ? S_IXUSR : 0u)));
}

} // namespace tlm
