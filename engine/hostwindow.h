#pragma once

#include <QSize>
#include <QtGlobal>

namespace tlm::engine {

// What the engine learns about a host window it was asked to draw into.
struct THostState {
    bool exists = true;
    QSize size; // invalid when it cannot be told
};

// Asks the window system about window `id`. Where the platform cannot tell
// (offscreen, or no X11 connection), the window counts as existing with an
// unknown size.
THostState queryHostWindow(quint64 id);

} // namespace tlm::engine
