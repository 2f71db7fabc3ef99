#include "design/designfilechecks.h"

#include "design/designlistreader.h"
#include "design/picturefile.h"
#include "platform/audio/audioplayer.h"
#include "platform/errors.h"
#include "platform/video/videodecoder.h"

namespace tlm {

DesignFileChecks designFileChecks()
{
    DesignFileChecks checks;
    checks.sound = [](const QString& path) { measureSound(path); };
    checks.video = [](const QString& path) {
        TVideoDecoder decoder;
        decoder.open(path);
    };
    checks.picture = [](const QString& path) { return readPictureSize(path); };
    return checks;
}

bool openingNeedsMediaModule(const QString& path)
{
    TDesignList list;
    try {
        list.loadFromFile(path);
    } catch (const TError&) {
        return false;
    }
    TDesignModel model;
    try {
        readDesignList(list, model);
    } catch (const TError&) {
        // What was read before the bad value still tells.
    }
    // The opening rules themselves tell, run on a copy with checks that only
    // note what would be opened.
    bool needed = false;
    DesignFileChecks noting;
    noting.sound = [&needed](const QString&) { needed = true; };
    noting.video = [&needed](const QString&) { needed = true; };
    noting.picture = [](const QString&) { return QSize(); };
    settleOpenedDesign(model, OpeningControls{}, noting);
    return needed;
}

} // namespace tlm
