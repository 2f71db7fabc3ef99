#pragma once

#include "design/designmodel.h"

#include <QRect>
#include <QSize>

namespace tlm::engine {

// What of a background photo is decoded for the screens showing it: the
// size it is decoded at and the part of that kept (null: all). A picture
// that fits or fills the screen is decoded at the size it is drawn, one
// drawn as placed at its own size and of that only what the screen shows; a
// tiled one whole. Never larger than `held`, what the engine holds at most.
struct TDecodeArea {
    QSize size;
    QRect part;
    bool operator==(const TDecodeArea& o) const { return size == o.size && part == o.part; }
    bool operator!=(const TDecodeArea& o) const { return !(*this == o); }
};

// The area for a `held` picture drawn by `settings` on a `screen`, the
// largest of the screens showing it (an invalid one: the picture as held).
// The part shown of a smaller screen lies inside the larger one's.
TDecodeArea backgroundDecodeArea(QSize held, const BgPicture& settings, QSize screen);

} // namespace tlm::engine
