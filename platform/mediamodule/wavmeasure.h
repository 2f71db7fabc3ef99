#pragma once

#include <QString>

namespace tlm {

// measureWav (platform/audio/wavinfo.h) done by libavformat.
qint64 ffmpegMeasureWav(const QString& path);
// measureSampledSound (platform/audio/wavinfo.h): WAV and the compressed
// kinds alike.
qint64 ffmpegMeasureSound(const QString& path);

} // namespace tlm
