#pragma once

#include "design/designopening.h"

namespace tlm {

// The checks opening a design makes on the files it names, as the pages'
// players and pictures open them, but with no sound device and no window:
// a sound is measured, a video's decoder opened, a picture read.
DesignFileChecks designFileChecks();

// Whether opening the design list at `path` would measure a sound or open a
// video, and so load the media module. A file that cannot be read needs
// nothing.
bool openingNeedsMediaModule(const QString& path);

// What opening the design list at `path` would open through the media
// module: whether anything (a sound or a clip), and the clip it checks
// (empty when none).
struct OpeningMedia {
    bool needsModule = false;
    QString clip;
};
OpeningMedia openingMedia(const QString& path);

} // namespace tlm
