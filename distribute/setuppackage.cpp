/*
 * Lays out a setup program, an unzip library and an archive at fixed offsets in one package,
 * either in memory or directly to a file. Both ways start with checkSetupParts(), since the
 * offsets do not move and an oversized part would run into the next one. The file version seeks to
 * each offset and copies the archive from disk, and commit() comes last, after all three parts are
 * written.
 */
#include "distribute/setuppackage.h"

#include "distribute/containerstream.h"
#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace tlm {

void checkSetupParts(qint64 setupSize, const QString& setupPath, qint64 librarySize,
                     const QString& libraryPath)
{
    using namespace setuppackage;
    // A part that fills its room exactly is accepted; one byte more raises.
    if (setupSize > kSetupRoom)
        throw TError(QStringLiteral("The setup program %1 is %2 bytes; it must fit in %3 bytes "
                                    "(the unzip library starts at %4)")
                         .arg(setupPath)
                         .arg(setupSize)
                         .arg(kSetupRoom)
                         .arg(kLibraryOffset));
    if (librarySize > kLibraryRoom)
        throw TError(QStringLiteral("The unzip library %1 is %2 bytes; it must fit in %3 bytes "
                                    "(the archive starts at %4)")
                         .arg(libraryPath)
                         .arg(librarySize)
                         .arg(kLibraryRoom)
                         .arg(kArchiveOffset));
}

QByteArray buildSetupPackage(const QByteArray& setup, const QString& setupPath,
                             const QByteArray& library, const QString& libraryPath,
                             const QByteArray& archive)
{
    using namespace setuppackage;
    checkSetupParts(setup.size(), setupPath, library.size(), libraryPath);
    // Zero bytes fill the gaps between a part's end and the next offset; the size is exact, so the
    // replacements below never lengthen the package.
    QByteArray package(kArchiveOffset + archive.size(), '\0');
    package.replace(0, setup.size(), setup);
    package.replace(kLibraryOffset, library.size(), library);
    package.replace(kArchiveOffset, archive.size(), archive);
    return package;
}

void writeSetupPackage(const QString& target, const QByteArray& setup, const QString& setupPath,
                       const QByteArray& library, const QString& libraryPath,
                       const QString& archivePath, QFileDevice::Permissions executableFrom)
{
    using namespace setuppackage;
    checkSetupParts(setup.size(), setupPath, library.size(), libraryPath);
    // The archive is opened before the target's stream is made, so an unreadable one raises
    // without touching the target.
    QFile archive(archivePath);
    if (!QFileInfo(archivePath).isFile() || !archive.open(QIODevice::ReadOnly))
        throwCannotOpen(archivePath);
    TContainerStream package(target, std::numeric_limits<qint64>::max());
    package.write(setup);
    package.seek(kLibraryOffset);
    package.write(library);
    package.seek(kArchiveOffset);
    package.writeFrom(archive, archive.size(), QStringLiteral("Archive"));
    package.commit(executableFrom);
}

} // namespace tlm
