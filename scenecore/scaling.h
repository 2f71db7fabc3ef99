#pragma once

// Nearest-neighbour stretching, free of Qt: the pixel a picture of `from`
// columns (or rows) stretched to `to` shows at each place, sampled exactly as
// the Linux engine's picture scaling samples (16.16 fixed point from the
// centre of the first pixel), so that both engines stretch a logo alike.
namespace tlm::scene {

class TNearestScale {
public:
    TNearestScale(int from, int to);
    // The source index shown at `i` (0 <= i < to), always within the source.
    int at(int i) const
    {
        const unsigned v = (m_base + unsigned(i) * m_step) >> 16;
        return int(v) < m_from ? int(v) : m_from - 1;
    }

private:
    int m_from = 1;
    unsigned m_base = 0;
    unsigned m_step = 0;
};

} // namespace tlm::scene
