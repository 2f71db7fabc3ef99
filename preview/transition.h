#pragma once

#include <QRect>

namespace tlm {

class TSurface;

// The nine wipe transitions of the background layer, free of widgets. Kind 1
// "Cut", 2 "Left to Right", 3 "Right to Left", 4 "Top to Bottom", 5 "Bottom
// to Top", 6 "LeftTop to RightBottom", 7 "RightBottom to LeftTop",
// 8 "LeftBottom to RightTop", 9 "RightTop to LeftBottom"; every other kind
// copies nothing and never ends. Progress grows by 2 pixels per tick.
enum : int { kWipeStep = 2 };

inline bool isWipeKind(int kind)
{
    return kind >= 1 && kind <= 9;
}
inline bool isDiagonalKind(int kind)
{
    return kind >= 6 && kind <= 9;
}

// The rectangle that a tick of `kind` copies at progress wipeX / wipeY on a
// w x h area; for the diagonal kinds, the 2 x 2 block of row r (r = 0, 2, 4,
// ... while r <= h). An empty rectangle for kinds outside 1 to 9.
QRect transitionRect(int kind, int w, int h, int wipeX, int wipeY, int row = 0);

// Whether the transition has ended once the progress has been increased.
bool transitionEnds(int kind, int w, int h, int wipeX, int wipeY);

// Ticks from the start to the end tick inclusive, or -1 for kinds that never
// end (141 for kind 2 on 281 x 193, 238 for kind 6).
long long transitionTickCount(int kind, int w, int h);

// One transition tick: copies this tick's rectangles of `next` onto
// `background` (equal rectangles, plain copy), advances the progress and
// returns true when the transition has ended.
bool transitionStep(int kind, int w, int h, int& wipeX, int& wipeY, TSurface& background,
                    const TSurface& next);

} // namespace tlm
