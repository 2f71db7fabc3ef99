#pragma once

#include <cstddef>
#include <cstdint>

// Nearest-neighbour stretching, free of Qt: the pixel a picture of `from`
// columns (or rows) stretched to `to` shows at each place, sampled in 16.16
// fixed point from the centre of the first pixel. Both engines stretch logos
// and masks with it, so that they agree on every Qt version (Qt's own fast
// scaling has rounded half-pixel ties differently between releases).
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

// Fills the `toWidth` x `toHeight` pixels at `to` with the `fromWidth` x
// `fromHeight` pixels at `from` stretched by TNearestScale both ways. Pixels
// are 32-bit, rows `fromStride` and `toStride` pixels apart.
void stretchPixels(const uint32_t* from, int fromWidth, int fromHeight, size_t fromStride,
                   uint32_t* to, int toWidth, int toHeight, size_t toStride);

} // namespace tlm::scene
