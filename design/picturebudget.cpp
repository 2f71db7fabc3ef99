#include "design/picturebudget.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace tlm {

qint64 TPictureBudget::room(Held held) const
{
    // A background counts only when it is among the largest: it then takes
    // the place of the smallest of them.
    const qint64 backgrounds = std::accumulate(m_largest.begin(), m_largest.end(), qint64(0));
    const qint64 given = held == Held::Background ? m_largest.back() : 0;
    return kPixels - m_wholeRun - backgrounds + given;
}

bool TPictureBudget::take(qint64 width, qint64 height, Held held)
{
    // Sides beyond the reader's range would overflow the product.
    if (width < 0 || height < 0 || width > kPixels || height > kPixels)
        return false;
    const qint64 pixels = width * height;
    const qint64 left = room(held);
    if (held == Held::Background && pixels <= m_largest.back())
        return true; // smaller than every background already held at once
    if (pixels > left) {
        m_roomAtRefusal = left;
        return false;
    }
    if (held == Held::WholeRun) {
        m_wholeRun += pixels;
    } else {
        m_largest.back() = pixels;
        std::sort(m_largest.begin(), m_largest.end(), std::greater<qint64>());
    }
    return true;
}

QString TPictureBudget::refusal(const QString& what, qint64 width, qint64 height) const
{
    return QStringLiteral("%1 (%2 x %3 pixels) is more than the screensaver can hold in memory: "
                          "the logo, its mask, the \"Config\" bitmap and the %4 largest "
                          "backgrounds together may have %5 pixels, and %6 are left for it; use "
                          "smaller pictures")
        .arg(what)
        .arg(width)
        .arg(height)
        .arg(kHeldBackgrounds)
        .arg(kPixels)
        .arg(std::max<qint64>(0, m_roomAtRefusal));
}

} // namespace tlm
