#include "design/designfilechecks.h"

#include "design/bmppicture.h"
#include "platform/audio/audioplayer.h"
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

} // namespace tlm
