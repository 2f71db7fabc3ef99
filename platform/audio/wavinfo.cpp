#include "platform/audio/wavinfo.h"

#include "platform/mediamodule/mediamodule.h"

namespace tlm {

qint64 measureWav(const QString& path)
{
    return mediaModule().measureWav(path);
}

qint64 measureSampledSound(const QString& path)
{
    return mediaModule().measureSound(path);
}

} // namespace tlm
