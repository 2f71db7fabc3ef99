#pragma once

#include <QByteArray>

namespace tlm {

// Counts some sound files' headers declare, read from their first bytes.

// The number of MPEG audio frames an MP3 file's Xing or Info header (in its
// first frame, after any ID3v2 tag) declares, or -1 without one. GStreamer's
// parser ignores a count that its file's size contradicts, which is just
// what tells a file cut short.
qint64 xingFrameCount(const QByteArray& head);

// The length in nanoseconds a WAV file's "fact" chunk declares (its sample
// count at the rate of its "fmt " chunk), or -1 without one. GStreamer's
// parser estimates the length of block-coded sound from its byte rate.
qint64 wavFactDuration(const QByteArray& head);

} // namespace tlm
