#include "scenecore/scaling.h"

#include <cmath>

namespace tlm::scene {

TNearestScale::TNearestScale(int from, int to)
    : m_from(from < 1 ? 1 : from)
{
    const int target = to < 1 ? 1 : to;
    // The target's width as the scale transform maps it (not always exactly
    // `to` in floating point), and the source step per target pixel.
    const double mapped = m_from * (double(target) / m_from);
    const double step = m_from / mapped;
    m_step = unsigned(int(65536 * step));
    m_base = unsigned(std::ceil(0.5 * step * 65536) - 1);
}

} // namespace tlm::scene
