#include "distribute/scratchfolder.h"

#include "platform/errors.h"
#include "platform/scratchmark.h"
#include "platform/terminationcleanup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tlm {

namespace {
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ExeUser;

const QString kPrefix = QStringLiteral("tessaloom-scratch");

std::unique_ptr<QTemporaryDir>& folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void sweepOnce()
{
    static bool swept = false;
    if (!swept) {
        swept = true;
        removeStaleScratchFolders(kPrefix);
    }
}
} // namespace

QString scratchDirectory()
{
    auto& dir = folder();
    if (!dir || !dir->isValid() || !QDir(dir->path()).exists()) {
        // Folders that killed runs left behind go first.
        sweepOnce();
        dir = std::make_unique<QTemporaryDir>(markedScratchTemplate(kPrefix));
        if (!dir->isValid())
            throw TError(QStringLiteral("Cannot create the scratch folder in %1: %2")
                             .arg(QDir::tempPath(), dir->errorString()));
        // QTemporaryDir already makes it 0700; say so rather than rely on it.
        QFile::setPermissions(dir->path(), kPrivate);
        // A run ended by a signal takes its scratch files with it.
        static std::unique_ptr<TerminationCleanup> removal;
        removal = std::make_unique<TerminationCleanup>(
            [path = dir->path()] { QDir(path).removeRecursively(); });
    }
    return dir->path();
}

QString scratchDirectoryIfMade()
{
    const auto& dir = folder();
    return dir && dir->isValid() && QDir(dir->path()).exists() ? dir->path() : QString();
}

void removeStaleScratchFoldersOnce()
{
    sweepOnce();
}

QString scratchFilePath(const QString& fileName)
{
    return scratchDirectory() + QLatin1Char('/') + fileName;
}

} // namespace tlm
