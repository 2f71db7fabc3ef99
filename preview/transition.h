#pragma once

#include "scenecore/schedule.h"

#include <QRect>

namespace tlm {

class TSurface;

// The nine wipe transitions of the background layer, free of widgets, in
// the screen core's kinds (scene::TransType, from kCut to
// kRightTopToLeftBottom); every other kind (a fade among them, which the
// preview controls do not draw) copies nothing and never ends. Progress
// grows by 2 pixels per tick.
enum : int { kWipeStep = 2 };

inline bool isWipeKind(int kind)
{
    return kind >= scene::kCut && kind <= scene::kRightTopToLeftBottom;
}
inline bool isDiagonalKind(int kind)
{
    return kind >= scene::kLeftTopToRightBottom && kind <= scene::kRightTopToLeftBottom;
}

// The layer's "BgEffect" numbers its transitions from 1 ("Cut"), 0 being
// none: the core's kind for it (-1 for none).
inline int wipeKindOfEffect(int effect)
{
    return effect >= 1 && effect <= 9 ? effect - 1 : -1;
}

// The rectangle that a tick of `kind` copies at progress wipeX / wipeY on a
// w x h area; for the diagonal kinds, the 2 x 2 block of row r (r = 0, 2, 4,
// ... while r <= h). An empty rectangle for kinds that are no wipe.
QRect transitionRect(int kind, int w, int h, int wipeX, int wipeY, int row = 0);

// Whether the transition has ended once the progress has been increased.
bool transitionEnds(int kind, int w, int h, int wipeX, int wipeY);

// Ticks from the start to the end tick inclusive, or -1 for kinds that never
// end (141 for kLeftToRight on 281 x 193, 238 for kLeftTopToRightBottom).
long long transitionTickCount(int kind, int w, int h);

// One transition tick: copies this tick's rectangles of `next` onto
// `background` (equal rectangles, plain copy), advances the progress and
// returns true when the transition has ended.
bool transitionStep(int kind, int w, int h, int& wipeX, int& wipeY, TSurface& background,
                    const TSurface& next);

} // namespace tlm
