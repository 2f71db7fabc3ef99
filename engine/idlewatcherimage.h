#pragma once

#include "engine/idlewatch.h"

namespace tlm::engine {

// Replaces this process with the idle watcher program the engine carries
// (run from memory: nothing is written to disk), so that the widgets and
// media libraries the engine links are not held while it waits. Returns
// only when that cannot be done; the caller then watches in this process.
void execIdleWatcher(const IdleWatchOptions& options);

} // namespace tlm::engine
