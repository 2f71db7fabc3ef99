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
    return openingMedia(path).needsModule;
}

OpeningMedia openingMedia(const QString& path)
{
    OpeningMedia media;
    TDesignList list;
    try {
        list.loadFromFile(path);
    } catch (const TError&) {
        return media;
    }
    TDesignModel model;
    try {
        readDesignList(list, model);
    } catch (const TError&) {
        // What was read before the bad value still tells.
    }
    // The opening rules themselves tell, run on a copy with checks that only
    // note what would be opened.
    DesignFileChecks noting;
    noting.sound = [&media](const QString&) { media.needsModule = true; };
    noting.video = [&media](const QString& clip) {
        media.needsModule = true;
        media.clip = clip;
    };
    noting.picture = [](const QString&) { return QSize(); };
    settleOpenedDesign(model, OpeningControls{}, noting);
    return media;
}

} // namespace tlm
