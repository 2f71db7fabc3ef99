#pragma once

#include "formats/soundbaseline.h"

#include <QString>

#include <functional>

namespace tlm {

// Re-encodes a sound file for a system that cannot decode it: the file is
// decoded by whatever plugins this machine has (decodebin), converted and
// resampled for the encoder, and written as Opus in Ogg or as MP3 (with a
// Xing header, so that its length is known at once).
// `progress` is called now and then with the share done, 0 to 100; when it
// returns false the conversion stops. A failure or a stop raises TError
// (the cause, or "cancelled") and leaves no file at `target`.
void convertSound(const QString& source, const QString& target, sound::Encoding encoding,
                  const std::function<bool(int percent)>& progress);

// The message a conversion stopped by its progress callback raises.
QString soundConversionCancelledText();

} // namespace tlm
