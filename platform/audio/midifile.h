#pragma once

#include <QString>

namespace tlm {

// True when the file's first bytes are those of a standard MIDI file.
bool isMidiFile(const QString& path);

} // namespace tlm
