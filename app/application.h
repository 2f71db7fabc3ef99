#pragma once

#include <QString>

namespace tlm {

class TConfigForm;

// The program entry of the designer (`tessaloom [DESIGN]`). The command
// line's list and build run without it (cli/clirunner.h).
int runTessaloom(int argc, char** argv);

// The program's name, version, desktop file and icon, set once the
// application object exists. Window titles stay exactly as the windows set them.
void setApplicationIdentity();

// The desktop's style, wrapped so that drawing the designer's windows loads
// no image format plugin (platform/pluginfreestyle.h); set once the
// application object exists, before any window is made.
void setApplicationStyle();

// True when a window can be shown here; prints the reason otherwise.
bool displayAvailable();

// Opens a design named on the command line as "&Load" opens the file its
// dialog returned. False when that failed; the failure has then been shown
// by the standard error report.
bool openDesignArgument(TConfigForm& form, const QString& path);

} // namespace tlm
