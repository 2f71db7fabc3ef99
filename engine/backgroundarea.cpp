#include "engine/backgroundarea.h"

#include "scenecore/placement.h"

#include <algorithm>

namespace tlm::engine {

TDecodeArea backgroundDecodeArea(QSize held, const BgPicture& settings, QSize screen)
{
    const TDecodeArea whole{held, QRect()};
    if (!screen.isValid() || screen.isEmpty() || held.isEmpty())
        return whole;
    if (settings.BgScale != TPictureScale::AsPlaced) {
        const scene::TScaledRect r = scene::scaledPlacement(
            screen.width(), screen.height(), held.width(), held.height(), settings.BgScale);
        // Drawn larger than held: decoded as held and scaled up when drawn.
        if (r.isEmpty() || r.w >= held.width() || r.h >= held.height())
            return whole;
        return {QSize(int(r.w), int(r.h)), QRect()};
    }
    if (settings.BgTiled)
        return whole;
    const scene::TPlacement place = scene::placePicture(
        screen.width(), screen.height(), held.width(), held.height(),
        {settings.BgPosX, settings.BgPosY, settings.BgTiled, settings.BgMoved, settings.BgHV});
    auto shown = [](long long origin, int screenSide, int side, int* from, int* to) {
        *from = int(std::clamp<long long>(-origin, 0, side));
        *to = int(std::clamp<long long>(screenSide - origin, 0, side));
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    shown(place.originX, screen.width(), held.width(), &x0, &x1);
    shown(place.originY, screen.height(), held.height(), &y0, &y1);
    // Off the screen altogether: one pixel stands in, drawn nowhere either.
    if (x1 <= x0 || y1 <= y0)
        return {held, QRect(0, 0, 1, 1)};
    const QRect part(x0, y0, x1 - x0, y1 - y0);
    return {held, part == QRect(QPoint(0, 0), held) ? QRect() : part};
}

} // namespace tlm::engine
