#include "design/picturebudget.h"

namespace tlm {

bool TPictureBudget::take(qint64 width, qint64 height)
{
    if (width < 0 || height < 0)
        return false;
    const qint64 pixels = width * height;
    if (pixels > m_left)
        return false;
    m_left -= pixels;
    return true;
}

QString TPictureBudget::refusal(const QString& what, qint64 width, qint64 height) const
{
    return QStringLiteral("%1 (%2 x %3 pixels) is more than the screensaver can hold in memory: "
                          "all pictures of a design together may have %4 pixels, and %5 are "
                          "left for it; use fewer or smaller pictures")
        .arg(what)
        .arg(width)
        .arg(height)
        .arg(kPixels)
        .arg(m_left);
}

} // namespace tlm
