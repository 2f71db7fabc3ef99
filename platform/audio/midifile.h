#pragma once

#include <QString>

namespace tlm {

// True when the file's first bytes are those of a standard MIDI file.
bool isMidiFile(const QString& path);
// True when the player takes the file for MIDI: by its content or its name.
bool isMidiSound(const QString& fileName);

} // namespace tlm
