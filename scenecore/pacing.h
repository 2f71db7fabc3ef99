#pragma once

#include "scenecore/schedule.h"

#include <vector>

// When a screensaver's frame must be drawn again: both engines sleep until
// the moment these rules give, so a still picture costs no frames at all.
namespace tlm::scene {

// No change is coming until something besides the clock changes the picture.
inline constexpr long long kNoChange = -1;

// The shortest time between two frames: at most 60 per second.
inline constexpr long long kFrameMs = 17;

// When the frame after one drawn at `lastFrameMs` is due, for a scene that
// changes next at `changeMs` (kNoChange: never).
long long frameDue(long long lastFrameMs, long long changeMs);

// The first millisecond after `elapsed` of a `length` ms fade whose step
// differs from the one at `elapsed`, by the drawing's arithmetic; kNoChange
// once the last step is shown (the rest of the fade looks the same).
long long nextFadeStepMs(long long elapsed, long long length);

// The first moment after `lastMs` (the last frame's moment, which showed
// `state`) at which the background looks different: the next visible step
// of a transition (a wipe's front moves at every moment), or the next
// picture's turn; kNoChange for a single picture that is in for good.
// `transTypes` holds each picture's transition kind, beside `slots`.
long long nextBackgroundChangeMs(const std::vector<TSlot>& slots,
                                 const std::vector<int>& transTypes, const TBackgroundState& state,
                                 long long lastMs);

// The moment of a moving logo's next step, after `ticksDone` steps of
// `speedMs` each.
inline long long nextLogoStepMs(long long ticksDone, int speedMs)
{
    return (ticksDone + 1) * speedMs;
}

// The earlier of two moments, either of which may be kNoChange.
inline long long earlierChange(long long a, long long b)
{
    if (a < 0)
        return b;
    return b < 0 || a < b ? a : b;
}

} // namespace tlm::scene
