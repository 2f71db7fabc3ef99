#include "platform/framebound.h"

#include <algorithm>
#include <cmath>

namespace tlm {

namespace {
constexpr int kMaxFrameExtent = 4096;
constexpr double kMaxFramePixels = 3840.0 * 2160.0;
} // namespace

QSize boundedFrameSize(const QSize& wanted)
{
    if (!wanted.isValid() || wanted.isEmpty())
        return {};
    const double w = wanted.width();
    const double h = wanted.height();
    const double factor = std::min(
        {1.0, kMaxFrameExtent / w, kMaxFrameExtent / h, std::sqrt(kMaxFramePixels / (w * h))});
    if (factor >= 1.0)
        return wanted;
    return QSize(std::max(1, int(w * factor)), std::max(1, int(h * factor)));
}

} // namespace tlm
