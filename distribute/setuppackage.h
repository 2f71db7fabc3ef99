#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace tlm {

// The setup package: the setup program at 0, the unzip library at 350000,
// the zip archive at 440000 running to the end of the file, zero bytes in
// the gaps. Rooms are inclusive: a setup program of exactly 350000 bytes is
// followed directly by the library.
namespace setuppackage {
inline constexpr qint64 kLibraryOffset = 350000;
inline constexpr qint64 kArchiveOffset = 440000;
inline constexpr qint64 kSetupRoom = kLibraryOffset;
inline constexpr qint64 kLibraryRoom = kArchiveOffset - kLibraryOffset;
} // namespace setuppackage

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
