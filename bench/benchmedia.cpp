/*
 * Generates large video and sound files for benchmarks, piece by piece, with failed opens or short
 * writes reported as false. Random generators with given seeds make the content the same on each
 * run.
 */
#include "bench/benchmedia.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace tlm::bench {

namespace {

void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

} // namespace

// Video-like bytes: mostly incompressible blocks with some redundant ones,
// written in 1 MiB pieces so generating it takes little memory.
bool writeVideo(const QString& path, qint64 size, const QByteArray& head)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size())
        return false;
    QRandomGenerator gen(42);
    QByteArray block(1 << 20, '\0');
    // A head of `size` bytes or more skips the loop, leaving a file of just the head.
    for (qint64 done = head.size(), n = 0; done < size; ++n) {
        const int len = int(std::min<qint64>(block.size(), size - done));
        // Every fourth block is the redundant one: runs of 64 equal bytes, starting 3, 4, 5 in
        // block 3 and wrapping after 15.
        if (n % 4 == 3) {
            for (int i = 0; i < len; ++i)
                block[i] = char((i / 64 + n) & 0x0f);
        } else {
            gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        }
        if (f.write(block.constData(), len) != len)
            return false;
        done += len;
    }
    return true;
}

// A 16-bit stereo PCM WAV of about `size` bytes: two tones and some noise.
bool writeWav(const QString& path, qint64 size, int seed)
{
    // Takes off the 44 header bytes and rounds down to whole 4-byte frames: 1001 gives 957, then
    // 956. `size` must be at least 44, since the result is unsigned.
    const quint32 data = quint32(size - 44) & ~3u;
    QByteArray h("RIFF");
    put32(h, 36 + data);
    h.append("WAVEfmt ");
    put32(h, 16);
    put16(h, 1);
    put16(h, 2);
    put32(h, 44100);
    put32(h, 44100 * 4);
    put16(h, 4);
    put16(h, 16);
    h.append("data");
    put32(h, data);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(h) != h.size())
        return false;
    QRandomGenerator gen{quint32(seed)};
    QByteArray chunk;
    const quint32 frames = data / 4;
    for (quint32 i = 0; i < frames; ++i) {
        const double t = double(i) / 44100.0;
        // `seed` sets the left tone too: 3 gives 250 Hz. Noise adds -32 to 31, so peaks stay
        // within 16 bits.
        const int l = int(9000 * std::sin(2 * M_PI * (220 + seed * 10) * t) + gen.bounded(64) - 32);
        const int r = int(7000 * std::sin(2 * M_PI * 330 * t) + gen.bounded(64) - 32);
        put16(chunk, quint16(qint16(l)));
        put16(chunk, quint16(qint16(r)));
        if (chunk.size() >= (1 << 20) || i + 1 == frames) {
            if (f.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return true;
}

} // namespace tlm::bench
