#pragma once

#include <QString>

namespace tlm {

// The folder of bundled data ("tessaloom-data" beside the executable): help,
// pictures, engine template, setup program and unzip library.
QString bundledDataDirectory();

// The value "Install_Directory" of "Software\Halvorn\TessaloomSetup" in the
// current user's settings; empty when the key or the value is missing. Read
// only: nothing is ever created.
QString readInstallDirectorySetting();

// Where help and the setup program are looked for: the setting when present,
// else the bundled data folder.
QString installationFolder();

} // namespace tlm
