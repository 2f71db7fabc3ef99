#pragma once

// The movement arithmetic of the logo and video previews, free of Qt, so
// that both screensaver engines move their logos along the same paths.

namespace tlm {

// Integer division truncating toward zero (C++'s own), named for the places
// where the result matters: centring a w-wide thing in a W-wide area.
inline int centredOffset(int area, int size)
{
    return area / 2 - size / 2;
}

// ---- Floating (bouncing) ----

// One axis of the floating step: pos += velocity; the velocity reverses when
// the new position is at or beyond either edge (pos <= 0 or pos >= bound,
// where bound = area - size). The position is not clamped. Saturates instead
// of overflowing for absurd steps.
void floatAxisStep(int& pos, int& velocity, int bound);

// A written step value: values <= 0 become 1.
inline int normalisedStep(int written)
{
    return written <= 0 ? 1 : written;
}

// A step written while floating: `step` takes the written value (normalised)
// and `velocity` its magnitude, keeping its direction.
inline void writeFloatStep(int written, int& step, int& velocity)
{
    step = normalisedStep(written);
    velocity = velocity < 0 ? -step : step;
}

// ---- Circling and spiralling ----

// The state of the circling path. Radii are single precision, as are the
// angle and N; sums are formed in extended precision before truncation.
struct TCircleState {
    int tickCount = 0;
    float radiusX = 100.0f;
    float radiusY = 100.0f;
};

struct TCircleParams {
    int diameterX = 100; // half-axes of the path, despite the name
    int diameterY = 100;
    bool spiral = false; // LogoCircleCenter
    int turns = 2;       // LogoCircleNo; 0 or less counts as 1 while spiralling
};

// One step along the path for a logo of logoW x logoH in an area of
// areaW x areaH. Returns false when the step ended without a new position
// (the spiral's reset tick); otherwise stores the top-left corner in x, y.
bool circleStep(TCircleState& state, const TCircleParams& params, int areaW, int areaH, int logoW,
                int logoH, int& x, int& y);

// The ticks per spiral cycle (721 x turns, turns at least 1), or per turn
// when not spiralling (721).
long long circleCycleTicks(const TCircleParams& params);

} // namespace tlm
