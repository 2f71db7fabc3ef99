#pragma once

#include "formats/clipbaseline.h"

#include <QString>

namespace tlm {

// What a clip file holds: its container (told from its first bytes), the
// codec of its first video stream, its frame size and the turn its
// orientation tag asks for, as GStreamer's discoverer reads them. No
// decoder is needed, only the demuxer and parser. Raises TError naming the
// file and the cause when it cannot be read, holds no video stream or is
// damaged.
clip::ClipFacts probeClip(const QString& path);

// The codec GStreamer's caps name ("video/x-h264", "image/jpeg", ...).
clip::Codec codecOfCaps(const char* capsName, int mpegVersion);

} // namespace tlm
