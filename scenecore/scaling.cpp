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

} // namespace tlm::scene
