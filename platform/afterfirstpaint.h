#pragma once

#include <functional>

class QWidget;

namespace tlm {

// Runs `then` once `window` has first been drawn and put on the screen, so
// that work which can wait for it (opening a design whose files take a while
// to check) keeps the window from showing no longer. A window the desktop
// never shows (started minimised) runs it after a second all the same.
// Nothing runs once the window is gone.
void afterFirstPaint(QWidget& window, std::function<void()> then);

} // namespace tlm
