// Figures of the sound player: how long opening takes for a long WAV and a
// long MIDI file, and how fast MIDI is synthesised while it plays.
#include "platform/audio/audioplayer.h"
#include "platform/audio/midirender.h"
#include "platform/audio/wavinfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {

// Appends the lowest bytes of `v`, least significant first, as RIFF fields are stored: 44100
// (0xAC44) in four bytes becomes 44 AC 00 00.
void put(QByteArray& b, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Ten minutes of 16-bit stereo 44100 Hz silence with a tone now and then.
void writeLongWav(const QString& path, int seconds)
{
    const quint32 frames = quint32(44100) * quint32(seconds);
    QByteArray h("RIFF");
    // The RIFF size leaves out its own eight-byte header: 36 more header bytes plus four per
    // frame. For 600 seconds that is 26,460,000 frames and 105,840,000 bytes of sound, well within
    // 32 bits.
    put(h, 36 + frames * 4, 4);
    h.append("WAVEfmt ");
    put(h, 16, 4);
    put(h, 1, 2);
    put(h, 2, 2);
    put(h, 44100, 4);
    put(h, 44100 * 4, 4);
    put(h, 4, 2);
    put(h, 16, 2);
    h.append("data");
    put(h, frames * 4, 4);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(h);
    // One second is built once and written repeatedly, so the whole file is never held in memory.
    const QByteArray second(44100 * 4, '\x10');
    for (int s = 0; s < seconds; ++s)
        f.write(second);
}

// `notes` quarter notes at 120 beats per minute, chords of three.
void writeLongMidi(const QString& path, int notes)
{
    // The length is given explicitly because the data holds zero bytes, at which a plain string
    // append would stop.
    QByteArray track("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    track.append("\x00\xC0\x00", 3);
    for (int i = 0; i < notes; ++i) {
        // Roots run from 48 to 83, and 7 shares no factor with 36, so all 36 pitches come up
        // before one repeats. The chord's top note is at most 90, within MIDI's limit of 127.
        const char n = char(48 + (i * 7) % 36);
        track.append('\0').append('\x90').append(n).append('\x60');
        track.append('\0').append('\x90').append(char(n + 4)).append('\x60');
        track.append('\0').append('\x90').append(char(n + 7)).append('\x60');
        // Only this first release carries a delay; the chord's other events have a zero delta, so
        // its notes start together and end together.
        track.append('\x83').append('\x60').append('\x80').append(n).append('\0');
        track.append('\0').append('\x80').append(char(n + 4)).append('\0');
        track.append('\0').append('\x80').append(char(n + 7)).append('\0');
    }
    track.append("\x00\xFF\x2F\x00", 4);
    QByteArray b("MThd");
    b.append("\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 10);
    b.append("MTrk");
    char size[4];
    // The chunk size is known only once the track is complete, and MIDI stores it big-endian,
    // unlike the fields put() writes.
    qToBigEndian(quint32(track.size()), size);
    b.append(size, 4);
    b.append(track);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("long.wav"));
    const QString mid = dir.filePath(QStringLiteral("long.mid"));
    writeLongWav(wav, 600);
    writeLongMidi(mid, 600);

    QElapsedTimer t;
    t.start();
    const qint64 wavLength = tlm::measureWav(wav);
    std::printf("measure 10 min PCM WAV (%lld MB): %lld ms, length %lld ms\n",
                QFile(wav).size() / 1000000, t.elapsed(), wavLength);

    t.restart();
    tlm::TMidiRender render(mid);
    std::printf("open 5 min MIDI (synthesiser set up on first use): %lld ms, length %lld ms\n",
                t.elapsed(), render.lengthMs());
    t.restart();
    // A second instance shows the cost of opening without the first-use setup, and is the one read
    // below.
    tlm::TMidiRender again(mid);
    std::printf("open 5 min MIDI again: %lld ms\n", t.elapsed());

    // Read as the player reads: 4096 bytes at a time, on the GUI thread.
    QElapsedTimer whole;
    whole.start();
    qint64 worst = 0;
    qint64 bytes = 0;
    QByteArray buffer(4096, '\0');
    for (;;) {
        QElapsedTimer one;
        one.start();
        const qint64 n = again.read(buffer.data(), buffer.size());
        // Taken before the end check, so the final read that returns nothing counts as well.
        worst = qMax(worst, one.nsecsElapsed());
        if (n <= 0)
            break;
        bytes += n;
    }
    const double seconds = double(whole.nsecsElapsed()) / 1e9;
    std::printf("synthesise 5 min MIDI: %.2f s of CPU for %.0f s of sound (%.0fx real time), "
                "longest single read %.2f ms\n",
                seconds, double(again.frames()) / 44100.0,
                double(again.frames()) / 44100.0 / seconds, double(worst) / 1e6);
    (void)bytes;

    t.restart();
    // The first player figure includes constructing the player; the second reuses it and covers
    // open() alone.
    tlm::TAudioPlayer player;
    player.open(wav);
    std::printf("player open 10 min WAV: %lld ms\n", t.elapsed());
    t.restart();
    player.open(mid);
    std::printf("player open 5 min MIDI: %lld ms\n", t.elapsed());
    return 0;
}
