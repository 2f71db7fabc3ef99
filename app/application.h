#pragma once

namespace tlm {

// The program entry: the designer, or (with a command) a run without window.
int runTessaloom(int argc, char** argv);

// True when a window can be shown here; prints the reason otherwise.
bool displayAvailable();

} // namespace tlm
