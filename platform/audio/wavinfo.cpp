/*
 * Forwards WAV measurement to the media module; its errors pass through.
 */
#include "platform/audio/wavinfo.h"

#include "platform/mediamodule/mediamodule.h"

namespace tlm {

qint64 measureWav(const QString& path)
{
    return mediaModule().measureWav(path);
}

} // namespace tlm
