#pragma once

// The engine's schedule is the screen core's, shared with the Windows
// engine; these adapters take and give Qt's types.
#include "scenecore/schedule.h"

#include <QPoint>
#include <QSize>

namespace tlm::engine {

using namespace tlm::scene;

inline QPoint videoPosition(int pos, QSize screen, QSize video)
{
    const TPoint p =
        scene::videoPosition(pos, screen.width(), screen.height(), video.width(), video.height());
    return {p.x, p.y};
}

} // namespace tlm::engine
