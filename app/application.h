#pragma once

#include <QString>

#include <functional>

namespace tlm {

class ConsoleDialogs;
class TConfigForm;

// A command of a run without window: it works on the main window, which is
// created as for the designer but never shown, and returns the exit status.
using WindowlessCommand = std::function<int(TConfigForm& form, ConsoleDialogs& dialogs)>;

// The program entry. Without a command it starts the designer
// (`tessaloom [DESIGN]`); with one, the same start-up runs without a window
// (offscreen unless a platform was chosen), message boxes go to standard
// error and the working copy is neither read nor written.
int runTessaloom(int argc, char** argv, const WindowlessCommand& command = {});

// The program's name, version, desktop file and icon, set once the
// application object exists. Window titles stay exactly as the windows set them.
void setApplicationIdentity();

// True when a window can be shown here; prints the reason otherwise.
bool displayAvailable();

// Opens a design named on the command line as "&Load" opens the file its
// dialog returned. False when that failed; the failure has then been shown
// by the standard error report.
bool openDesignArgument(TConfigForm& form, const QString& path);

} // namespace tlm
