#pragma once

// What ends a full-screen run, one rule for both engines: any key, any
// button, and a pointer that has moved more than kPointerSlack pixels in a
// straight line from where it was when full screen began (so that a table
// knocked or a mouse that drifts a pixel leaves the screensaver running).
namespace tlm::scene {

inline constexpr int kPointerSlack = 10;

// True when a pointer moved by (dx, dy) since full screen began ends it.
bool pointerMoveEnds(long long dx, long long dy);

} // namespace tlm::scene
