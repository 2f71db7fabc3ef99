#pragma once

#include "design/designmodel.h"
#include "preview/picture.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace tlm::engine {

class TContainer;
class TPictureCache;

// A container's design ready to draw: the pictures shown for the whole run
// decoded, the backgrounds decoded as the screens need them.
struct TEngineDesign {
    TDesignModel model;
    // The logo and its mask at the drawing size (ImageWidth x ImageHeight,
    // or the logo's own size when those are not positive).
    TPicture logo;
    TPicture mask;
    bool hasMask = false;
    // One per background picture when BgEnabled (none without a cache);
    // shared by every screen, which all follow one schedule.
    std::shared_ptr<TPictureCache> backgrounds;
    QImage configBitmap;
    bool wizard = false;
    QStringList texts;
};

// The number of background pictures.
int backgroundCount(const TEngineDesign& design);

// Decodes the pictures shown for the whole run and checks every background
// (a readable BMP, within the picture rule); false with `error` naming the
// entry that is not. The container must outlive the design.
bool loadEngineDesign(const TContainer& container, TEngineDesign* design, QString* error);

} // namespace tlm::engine
