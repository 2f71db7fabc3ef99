#include "design/designfilechecks.h"

#include "design/bmppicture.h"
#include "design/designlistreader.h"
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
    checks.picture = [](const QString& path) { return readBmpPicture(path).size(); };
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
    return !model.VideoFile.isEmpty() || (model.AudioEnabled && model.AudioNo > 0);
}

} // namespace tlm
