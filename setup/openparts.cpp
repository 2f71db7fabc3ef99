#include "setup/openparts.h"

#include "setupcore/plainname.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace tlm {

namespace {
// The files this process holds open, by device and inode.
std::set<std::pair<dev_t, ino_t>> openFiles()
{
    std::set<std::pair<dev_t, ino_t>> files;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return files;
    while (const dirent* e = readdir(fds)) {
        struct stat st;
        if (e->d_name[0] != '.' && fstat(std::atoi(e->d_name), &st) == 0 && S_ISREG(st.st_mode))
            files.emplace(st.st_dev, st.st_ino);
    }
    closedir(fds);
    return files;
}
} // namespace

void removeOwnOpenParts(const QString& folder, const QString& fileName)
{
    const std::set<std::pair<dev_t, ino_t>> open = openFiles();
    const QByteArray name = QFile::encodeName(fileName);
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int dfd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        struct stat st;
        if (setupcore::isPartFileOf(e->d_name, name.constData()) &&
            fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            open.count({st.st_dev, st.st_ino}))
            unlinkat(dfd, e->d_name, 0);
    }
    closedir(dir);
}

} // namespace tlm
