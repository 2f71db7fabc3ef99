#pragma once

namespace tlm {

// Runs a command line whose first argument is a command (see isCliCommand):
// list or build a design without a window, or print help or the version.
// Returns the exit status: 0 done, 1 failed, 2 usage error.
int runCommandLine(int argc, char** argv);

} // namespace tlm
