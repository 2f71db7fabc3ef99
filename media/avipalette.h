#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

namespace tlm {

class TByteFeed;

// An 8-bit AVI clip's palette from one frame on, as 0xAARRGGBB entries (the
// layout of GStreamer's RGB8P palette plane).
struct TPaletteChange {
    qint64 frame = 0;
    std::array<quint32, 256> palette{};
};

// The palette changes ("##pc" chunks) of an AVI clip's video stream, each
// with the first frame it applies to; empty for other files and for clips
// that keep their palette. GStreamer's AVI demuxer drops these chunks.
std::vector<TPaletteChange> readAviPaletteChanges(const TByteFeed& feed);

} // namespace tlm
