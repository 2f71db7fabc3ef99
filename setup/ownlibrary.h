#pragma once

#include <QByteArray>
#include <QString>

namespace tlm {

// The unzip library this setup program trusts: the one at 350000 of its own
// file when the program is a setup package itself, else the Unzdll.dll beside
// the program (the bundled one), else the one in the bundled data folder. A
// package named with --package is data only and never supplies code. Raises
// TError when none is found.
QByteArray ownUnzipLibrary(const QString& selfPath);

// True when `bytes` starts like a shared library (ELF): a package whose
// library room holds none is damaged, whoever loads it.
bool looksLikeLibrary(const QByteArray& bytes);

} // namespace tlm
