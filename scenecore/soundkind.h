#pragma once

#include <cstddef>

// Which of a playlist's tracks an engine plays itself: the WAV and MIDI
// files, told apart by their content, one rule for both engines and the
// designer (formats/soundbaseline.h).
namespace tlm::scene {

bool isWave(const char* bytes, size_t size);
// A Standard MIDI File ("MThd"), or one wrapped in a RIFF "RMID" file.
bool isMidi(const char* bytes, size_t size);

// Where the Standard MIDI File of a MIDI track starts and how long it is:
// the whole track for an "MThd" file, the "data" chunk of an "RMID" one.
// False when `bytes` holds no such file.
bool midiFileSpan(const char* bytes, size_t size, size_t* offset, size_t* length);

// Milliseconds of sound in a WAV file, from its "fmt " byte rate and its
// "data" chunk (what of it the file holds); -1 when the header cannot say.
long long wavDurationMs(const char* bytes, size_t size);

} // namespace tlm::scene
