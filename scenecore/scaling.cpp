#include "scenecore/scaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

void stretchPixels(const uint32_t* from, int fromWidth, int fromHeight, size_t fromStride,
                   uint32_t* to, int toWidth, int toHeight, size_t toStride)
{
    if (fromWidth < 1 || fromHeight < 1)
        return;
    const TNearestScale columns(fromWidth, toWidth);
    const TNearestScale rows(fromHeight, toHeight);
    for (int y = 0; y < toHeight; ++y) {
        const uint32_t* in = from + size_t(rows.at(y)) * fromStride;
        uint32_t* out = to + size_t(y) * toStride;
        for (int x = 0; x < toWidth; ++x)
            out[x] = in[columns.at(x)];
    }
}

namespace {

// The two source pixels a scaled pixel lies between and the second one's
// weight (0 to 256).
struct TTap {
    int first = 0;
    int second = 0;
    unsigned weight = 0;
};

// Scaled pixel `i` of `scaled` shows source place (i + 1/2) x from / scaled
// - 1/2, clamped to the first and last pixel centres.
TTap tapAt(long long i, int from, long long scaled)
{
    const double at = (double(i) + 0.5) * double(from) / double(scaled) - 0.5;
    if (at <= 0)
        return {0, 0, 0};
    if (at >= from - 1)
        return {from - 1, from - 1, 0};
    const int first = int(at);
    const unsigned weight = unsigned((at - first) * 256.0);
    return {first, first + 1, weight};
}

inline uint32_t blend(uint32_t a, uint32_t b, uint32_t c, uint32_t d, unsigned wx, unsigned wy)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned top = ((a >> shift) & 0xffu) * (256 - wx) + ((b >> shift) & 0xffu) * wx;
        const unsigned bottom = ((c >> shift) & 0xffu) * (256 - wx) + ((d >> shift) & 0xffu) * wx;
        out |= ((top * (256 - wy) + bottom * wy + 32768u) >> 16) << shift;
    }
    return out;
}

} // namespace

void drawSmoothScaled(const uint32_t* from, int fromWidth, int fromHeight, size_t fromStride,
                      uint32_t* to, int toWidth, int toHeight, size_t toStride, long long x,
                      long long y, long long w, long long h)
{
    if (fromWidth < 1 || fromHeight < 1 || w < 1 || h < 1)
        return;
    const int x0 = int(std::clamp<long long>(x, 0, toWidth));
    const int x1 = int(std::clamp<long long>(x + w, 0, toWidth));
    const int y0 = int(std::clamp<long long>(y, 0, toHeight));
    const int y1 = int(std::clamp<long long>(y + h, 0, toHeight));
    if (x0 >= x1 || y0 >= y1)
        return;
    std::vector<TTap> columns(size_t(x1 - x0));
    for (int tx = x0; tx < x1; ++tx)
        columns[size_t(tx - x0)] = tapAt(tx - x, fromWidth, w);
    for (int ty = y0; ty < y1; ++ty) {
        const TTap r = tapAt(ty - y, fromHeight, h);
        const uint32_t* upper = from + size_t(r.first) * fromStride;
        const uint32_t* lower = from + size_t(r.second) * fromStride;
        uint32_t* out = to + size_t(ty) * toStride;
        for (int tx = x0; tx < x1; ++tx) {
            const TTap& c = columns[size_t(tx - x0)];
            out[tx] = blend(upper[c.first], upper[c.second], lower[c.first], lower[c.second],
                            c.weight, r.weight);
        }
    }
}

} // namespace tlm::scene
