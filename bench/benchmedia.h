#pragma once

#include <QByteArray>
#include <QString>

namespace tlm::bench {

// Video-like bytes: mostly incompressible blocks with some redundant ones,
// written in 1 MiB pieces so generating it takes little memory. `head`
// (a real clip's bytes, for programs that check what a video is) comes
// first and counts towards `size`.
bool writeVideo(const QString& path, qint64 size, const QByteArray& head = {});

// A 16-bit stereo PCM WAV of about `size` bytes: two tones and some noise.
bool writeWav(const QString& path, qint64 size, int seed);

} // namespace tlm::bench
