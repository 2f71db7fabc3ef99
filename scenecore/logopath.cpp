#include "scenecore/logopath.h"

#include <algorithm>
#include <climits>

namespace tlm::scene {

namespace {

// Truncation toward zero, held inside int (a path's far point need not fit).
int truncSaturated(long double v)
{
    return int(std::clamp(v, static_cast<long double>(INT_MIN), static_cast<long double>(INT_MAX)));
}

} // namespace

void TLogoPath::setArea(int areaW, int areaH, int logoW, int logoH)
{
    if (areaW == m_areaW && areaH == m_areaH && logoW == m_logoW && logoH == m_logoH)
        return;
    m_areaW = areaW;
    m_areaH = areaH;
    m_logoW = logoW;
    m_logoH = logoH;
    m_placed = false;
}

void TLogoPath::place()
{
    const TLogoMotion& m = m_motion;
    m_ticksDone = 0;
    m_placed = true;
    if (m.effect == kEffectFloating) {
        // The preview's start: the top-left corner, moving right and down.
        m_x = 0;
        m_y = 0;
        m_velocityX = normalisedStep(m.hStep);
        m_velocityY = normalisedStep(m.vStep);
    } else if (m.effect == kEffectCircling) {
        m_circle = TCircleState{0, float(m.diameterX), float(m.diameterY)};
        // The path's first point (0 degrees on the outer ring), rather than
        // the corner a preview shows before its first tick.
        m_x = truncSaturated(static_cast<long double>(m_circle.radiusX) +
                             centredOffset(m_areaW, m_logoW));
        m_y = centredOffset(m_areaH, m_logoH);
    } else {
        m_x = centredOffset(m_areaW, m_logoW);
        m_y = centredOffset(m_areaH, m_logoH);
    }
}

void TLogoPath::advanceTo(long long ms)
{
    const TLogoMotion& m = m_motion;
    if (!m_placed)
        place();
    if (m.effect != kEffectFloating && m.effect != kEffectCircling)
        return;
    // A speed of 0 keeps a timer from running: the logo stays.
    const long long ticks = m.speedMs > 0 ? std::max<long long>(0, ms) / m.speedMs : 0;
    if (ticks < m_ticksDone)
        place();
    const TCircleParams params{m.diameterX, m.diameterY, m.spiral, m.turns};
    for (; m_ticksDone < ticks; ++m_ticksDone) {
        if (m.effect == kEffectFloating) {
            floatAxisStep(m_x, m_velocityX, m_areaW - m_logoW);
            floatAxisStep(m_y, m_velocityY, m_areaH - m_logoH);
        } else {
            int x = m_x;
            int y = m_y;
            if (circleStep(m_circle, params, m_areaW, m_areaH, m_logoW, m_logoH, x, y)) {
                m_x = x;
                m_y = y;
            }
        }
    }
}

} // namespace tlm::scene
