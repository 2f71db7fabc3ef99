#pragma once

#include <QString>

namespace tlm {

// Checks that `path` is a WAV file whose sound can be decoded and returns its
// exact playing time in milliseconds (to the nearest), taken from the sample count rather than
// the byte rate so that compressed (ADPCM) files measure right. Raises TError
// with the cause for a missing, unreadable or non-WAV file.
qint64 measureWav(const QString& path);
// The same check and measure for a WAV file or a compressed one: MP3, Ogg
// Vorbis, Opus, FLAC or AAC. A compressed file whose header declares more
// than it holds is refused as cut short.
qint64 measureSampledSound(const QString& path);

} // namespace tlm
