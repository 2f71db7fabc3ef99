#pragma once

#include "formats/setuplayout.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace tlm {

// Raises TError naming the file, its size and its room when the setup
// program or the library is too large for its room.
void checkSetupParts(qint64 setupSize, const QString& setupPath, qint64 librarySize,
                     const QString& libraryPath);

// Lays the three parts out; raises TError naming the file, its size and its
// room when the setup program or the library does not fit.
QByteArray buildSetupPackage(const QByteArray& setup, const QString& setupPath,
                             const QByteArray& library, const QString& libraryPath,
                             const QByteArray& archive);

// The same layout written to `target` with the archive copied from the file
// `archivePath`, not through memory, adding the executable bits of
// `executableFrom`; only a complete package replaces the target. Raises as
// buildSetupPackage does, "Cannot open file %s" for an archive that cannot
// be read, or "Cannot create file %s".
void writeSetupPackage(const QString& target, const QByteArray& setup, const QString& setupPath,
                       const QByteArray& library, const QString& libraryPath,
                       const QString& archivePath, QFileDevice::Permissions executableFrom);

} // namespace tlm
