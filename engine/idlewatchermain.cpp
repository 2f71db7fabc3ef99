// The idle watcher as a program of its own: Qt Core and D-Bus only, so that
// waiting costs a few megabytes. The engine carries it and runs it in its
// own place for "--on-idle" (see idlewatcherimage.h).
//
//   IDLE_MS PROGRAM [ARGUMENT...]   the screensaver to start when idle
#include "engine/idlewatch.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long long idleMs = argc > 2 ? std::strtoll(argv[1], &end, 10) : 0;
    if (idleMs < 1 || !end || *end) {
        std::fprintf(stderr, "usage: %s IDLE_MS PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    tlm::engine::IdleWatchOptions options;
    options.idleMs = idleMs;
    options.program = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i)
        options.arguments << QString::fromLocal8Bit(argv[i]);
    return tlm::engine::runIdleWatch(argc, argv, options);
}
