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
    // A part must end before the next one's fixed place.
    const auto checkRoom = [](const QString& what, const QString& path, qint64 size, qint64 room,
                              const QString& next, qint64 nextOffset) {
        if (size > room)
            throw TError(QStringLiteral("The %1 %2 is %3 bytes; it must fit in %4 bytes (the %5 "
                                        "starts at %6)")
                             .arg(what, path, QString::number(size), QString::number(room), next,
                                  QString::number(nextOffset)));
    };
    checkRoom(QStringLiteral("setup program"), setupPath, setupSize, kSetupRoom,
              QStringLiteral("unzip library"), kLibraryOffset);
    checkRoom(QStringLiteral("unzip library"), libraryPath, librarySize, kLibraryRoom,
              QStringLiteral("archive"), kArchiveOffset);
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
