#pragma once

typedef struct _GstElement GstElement;

namespace tlm {

// Corrects the caps arriving at `element`'s sink pad whose pixel aspect ratio
// is negative: GStreamer's AVI demuxer derives it from the stream's height,
// which a top-down uncompressed clip (as FFmpeg writes them) stores as a
// negative number, and no converter then takes the caps. The rows
// themselves come out in the right order.
void correctNegativePixelRatio(GstElement* element);

} // namespace tlm
