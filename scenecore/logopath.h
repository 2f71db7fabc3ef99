#pragma once

#include "scenecore/motion.h"

// The logo's way across the screen, free of Qt: both engines move their logos
// along it, tick by tick of the design's speed.
namespace tlm::scene {

inline constexpr int kEffectFloating = 1;
inline constexpr int kEffectCircling = 3;

// The Effects page's values the path depends on.
struct TLogoMotion {
    int effect = 0;  // 1 floating, 3 circling, others still at the centre
    int speedMs = 0; // per tick; 0 or less: the logo stays
    int hStep = 1;
    int vStep = 1;
    int diameterX = 100;
    int diameterY = 100;
    bool spiral = false;
    int turns = 2;
};

// The logo's top-left corner at a moment, for a logoW x logoH logo on an
// areaW x areaH screen. The clock may jump forward; going back starts the
// path again from its first point.
class TLogoPath {
public:
    void setMotion(const TLogoMotion& motion) { m_motion = motion; }
    void setArea(int areaW, int areaH, int logoW, int logoH);
    // Drops the position: the next advance starts at the path's first point.
    void reset() { m_placed = false; }
    void advanceTo(long long ms);
    bool placed() const { return m_placed; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    // The steps taken since the path's first point.
    long long ticksDone() const { return m_ticksDone; }

private:
    void place();

    TLogoMotion m_motion;
    int m_areaW = 0;
    int m_areaH = 0;
    int m_logoW = 0;
    int m_logoH = 0;
    bool m_placed = false;
    long long m_ticksDone = 0;
    int m_x = 0;
    int m_y = 0;
    int m_velocityX = 1;
    int m_velocityY = 1;
    TCircleState m_circle;
};

// Whether a logoW x logoH logo at (x, y) shows anything of an areaW x areaH
// screen; one that does lies near enough for its edges to fit in an int.
inline bool logoOnScreen(int x, int y, int logoW, int logoH, int areaW, int areaH)
{
    return x < areaW && y<areaH&& static_cast<long long>(x) + logoW> 0 &&
           static_cast<long long>(y) + logoH > 0;
}

} // namespace tlm::scene
