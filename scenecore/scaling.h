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

// Draws the `fromWidth` x `fromHeight` pixels at `from` smoothly scaled
// (bilinear, between pixel centres, the edge pixels repeated outward) to a
// `w` x `h` picture whose top-left corner lies at (x, y) of the `toWidth` x
// `toHeight` pixels at `to`; only the part on them is drawn. The weights are
// steps of 1/256 and every channel (alpha too) is blended in integers, so
// both engines draw the same bytes. Background pictures that fit or fill
// the screen are drawn with it.
void drawSmoothScaled(const uint32_t* from, int fromWidth, int fromHeight, size_t fromStride,
                      uint32_t* to, int toWidth, int toHeight, size_t toStride, long long x,
                      long long y, long long w, long long h);

} // namespace tlm::scene
