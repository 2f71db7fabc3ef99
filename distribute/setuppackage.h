#pragma once

#include <QByteArray>
#include <QString>

#include "scenecore/containerlayout.h"

namespace tlm {

// The setup package: the setup program at 0, the unzip library at 350000,
// the zip archive at 440000 running to the end of the file, zero bytes in
// the gaps. Rooms are inclusive: a setup program of exactly 350000 bytes is
// followed directly by the library.
namespace setuppackage {
inline constexpr qint64 kLibraryOffset = layout::kSetupLibraryOffset;
inline constexpr qint64 kArchiveOffset = layout::kSetupArchiveOffset;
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

} // namespace tlm
