#pragma once

#include "design/designmodel.h"
#include "preview/picture.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

namespace tlm::engine {

class TContainer;

// A container's design with its pictures decoded, ready to draw.
struct TEngineDesign {
    TDesignModel model;
    // The logo and its mask at the drawing size (ImageWidth x ImageHeight,
    // or the logo's own size when those are not positive).
    TPicture logo;
    TPicture mask;
    bool hasMask = false;
    // One per background picture when BgEnabled.
    std::vector<QImage> backgrounds;
    QImage configBitmap;
    bool wizard = false;
    QStringList texts;
};

// Decodes every picture the design shows; false with `error` naming the
// entry that is not a readable BMP.
bool loadEngineDesign(const TContainer& container, TEngineDesign* design, QString* error);

} // namespace tlm::engine
