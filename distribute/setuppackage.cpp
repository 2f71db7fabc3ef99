#include "distribute/setuppackage.h"

#include "platform/errors.h"

namespace tlm {

void checkSetupParts(qint64 setupSize, const QString& setupPath, qint64 librarySize,
                     const QString& libraryPath)
{
    using namespace setuppackage;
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
    QByteArray package(kArchiveOffset + archive.size(), '\0');
    package.replace(0, setup.size(), setup);
    package.replace(kLibraryOffset, library.size(), library);
    package.replace(kArchiveOffset, archive.size(), archive);
    return package;
}

} // namespace tlm
