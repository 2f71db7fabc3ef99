#pragma once

#include "formats/setuplayout.h"

#include <QByteArray>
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

} // namespace tlm
