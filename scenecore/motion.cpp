/*
 * Moves a logo by one tick at a time, either bouncing along an axis or following an ellipse around
 * the centre of the area. The state belongs to the caller and is changed in place, so ticks must
 * be applied one after another: a spiral tick shrinks the radii left by the tick before.
 */
#include "scenecore/motion.h"

#include <climits>
#include <cmath>

namespace tlm {

namespace {

int saturate(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// trunc toward zero of an extended-precision value, kept inside int.
int truncToInt(long double v)
{
    // Only NaN differs from itself; it would slip past both range tests below, and converting it
    // to int is undefined.
    if (!(v == v))
        return 0;
    if (v >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

void floatAxisStep(int& pos, int& velocity, int bound)
{
    pos = saturate(static_cast<long long>(pos) + velocity);
    // With bound 100, position 95 and velocity 10 give 105 and -10, so the next step returns to
    // 95. INT_MIN has no positive counterpart in int, hence INT_MAX.
    if (pos <= 0 || pos >= bound)
        velocity = velocity == INT_MIN ? INT_MAX : -velocity;
}

long long circleCycleTicks(const TCircleParams& params)
{
    if (!params.spiral)
        return 721;
    return 721LL * (params.turns < 1 ? 1 : params.turns);
}

bool circleStep(TCircleState& state, const TCircleParams& params, int areaW, int areaH, int logoW,
                int logoH, int& x, int& y)
{
    if (state.tickCount < INT_MAX)
        ++state.tickCount;
    float n = 721.0f;
    if (params.spiral) {
        n = static_cast<float>(circleCycleTicks(params));
        // Each difference is formed in extended precision, then stored as single.
        state.radiusX = static_cast<float>(static_cast<long double>(state.radiusX) -
                                           static_cast<long double>(params.diameterX) / n);
        state.radiusY = static_cast<float>(static_cast<long double>(state.radiusY) -
                                           static_cast<long double>(params.diameterY) / n);
    }
    // At the last tick the count wraps to 0. A plain circle goes on to its point at 0 degrees,
    // while a spiral restores its full radii and yields no position.
    if (static_cast<long double>(state.tickCount) == static_cast<long double>(n)) {
        state.tickCount = 0;
        if (params.spiral) {
            state.radiusX = static_cast<float>(params.diameterX);
            state.radiusY = static_cast<float>(params.diameterY);
            return false;
        }
    }
    // The angle: tickCount div 2 degrees, in extended precision, then single.
    const long double degrees2 = 2.0L * static_cast<long double>(state.tickCount / 2);
    // Two ticks make one degree: tick 91 gives 45 degrees, so 90 * pi / 360, a quarter of pi.
    const float angle = static_cast<float>(degrees2 * 3.1415927L * (1.0L / 360.0L));
    const long double a = angle;
    x = truncToInt(std::cos(a) * static_cast<long double>(state.radiusX) +
                   static_cast<long double>(centredOffset(areaW, logoW)));
    y = truncToInt(std::sin(a) * static_cast<long double>(state.radiusY) +
                   static_cast<long double>(centredOffset(areaH, logoH)));
    return true;
}

} // namespace tlm
