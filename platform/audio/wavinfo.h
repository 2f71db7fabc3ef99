#pragma once

#include <QString>

namespace tlm {

// Checks that `path` is a WAV file whose sound can be decoded and returns its
// exact playing time in milliseconds (to the nearest), taken from the sample count rather than
// the byte rate so that compressed (ADPCM) files measure right. Raises TError
// with the cause for a missing, unreadable or non-WAV file.
qint64 measureWav(const QString& path);

} // namespace tlm
