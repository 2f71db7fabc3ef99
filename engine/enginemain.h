#pragma once

namespace tlm::engine {

// The screensaver program: reads its container and runs the mode its
// command line asks for. Returns the exit status (1 for a container that
// cannot be played, 2 for a wrong command line).
int runEngine(int argc, char** argv);

} // namespace tlm::engine
