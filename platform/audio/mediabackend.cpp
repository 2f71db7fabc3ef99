#include "platform/audio/mediabackend.h"

#include <QByteArray>
#include <QtGlobal>

namespace tlm {

void chooseMediaBackend()
{
    // Qt 6.4's FFmpeg backend needs a sound device; GStreamer falls back to a
    // silent sink whose clock still runs.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
}

} // namespace tlm
