#pragma once

#include <QString>

namespace tlm {

// measureWav (platform/audio/wavinfo.h) done by libavformat.
qint64 ffmpegMeasureWav(const QString& path);

} // namespace tlm
