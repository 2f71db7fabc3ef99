#include "scenecore/inputrule.h"

namespace tlm::scene {

bool pointerMoveEnds(long long dx, long long dy)
{
    // Squares, so that no square root decides a move of exactly the slack.
    // Screen coordinates are far below 2^31, so nothing overflows.
    return dx * dx + dy * dy > static_cast<long long>(kPointerSlack) * kPointerSlack;
}

} // namespace tlm::scene
