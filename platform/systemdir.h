#pragma once

#include <QString>

namespace tlm {

// The folder that plays the part of the Windows system directory: where the
// working copy "tlm2.ini", the engine template "entlm.dll" and "Unzdll.dll"
// live. TESSALOOM_SYSTEM_DIR overrides it (tests, portable setups); otherwise
// it is the per-user data folder. Created when first asked for.
QString systemDirectory();
// The same folder, not created: for a program that must check where it
// writes before it makes anything there (the setup program).
QString systemDirectoryPath();

// systemDirectory() joined with a bare file name, using the native separator
// rule of the platform (a "\" on Windows, "/" elsewhere).
QString systemFilePath(const QString& fileName);

} // namespace tlm
