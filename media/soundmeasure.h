#pragma once

#include <QString>

namespace tlm {

// The length in milliseconds of a sound file as GStreamer's parsers read it,
// without decoding: the durations of its packets added up, so a file cut
// short counts only what it holds. `wavOnly` takes WAV files alone; else
// WAV, MP3, Ogg Vorbis, Opus, FLAC and AAC (M4A, ADTS) are taken. Raises
// TError ("Cannot play audio file PATH: cause") for anything else, an
// encoding this machine cannot decode, or a compressed file whose header
// declares more sound than it holds.
qint64 measureSoundFile(const QString& path, bool wavOnly);

} // namespace tlm
