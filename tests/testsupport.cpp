#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace tlm::test {

TestEnvironment::TestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir().mkpath(systemDir());
    QDir().mkpath(m_dir.path() + QStringLiteral("/config"));
    qputenv("TESSALOOM_SYSTEM_DIR", systemDir().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toLocal8Bit());
    // Test mode sends settings to ~/.qttest, shared by every test run: keep
    // them in this test's folder instead.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       m_dir.path() + QStringLiteral("/config"));
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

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
void putBE32(QByteArray& b, quint32 v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

QColor paletteColour(int index, int entries)
{
    if (entries == 2)
        return index ? Qt::white : Qt::black;
    return QColor::fromHsv((index * 360 / entries) % 360, 255, 64 + (index * 191) / entries);
}

int nearest(const QColor& c, int entries)
{
    int best = 0;
    int bestDistance = INT32_MAX;
    for (int i = 0; i < entries; ++i) {
        const QColor p = paletteColour(i, entries);
        const int d = (p.red() - c.red()) * (p.red() - c.red()) +
                      (p.green() - c.green()) * (p.green() - c.green()) +
                      (p.blue() - c.blue()) * (p.blue() - c.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}
} // namespace

QByteArray makeBmp(int width, int height, int bpp, const std::function<QColor(int, int)>& colour)
{
    auto pixel = [&](int x, int y) {
        return colour ? colour(x, y) : QColor((x * 255) / qMax(1, width - 1),
                                              (y * 255) / qMax(1, height - 1), 128);
    };
    const int entries = bpp <= 8 ? (1 << bpp) : 0;
    const int stride = ((width * bpp + 31) / 32) * 4;
    const quint32 offset = 14 + 40 + entries * 4;
    const quint32 imageSize = quint32(stride) * quint32(height);
    QByteArray b;
    b.append("BM");
    put32(b, offset + imageSize);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, quint32(width));
    put32(b, quint32(height));
    put16(b, 1);
    put16(b, quint16(bpp));
    put32(b, 0);
    put32(b, imageSize);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, quint32(entries));
    put32(b, 0);
    for (int i = 0; i < entries; ++i) {
        const QColor c = paletteColour(i, entries);
        b.append(char(c.blue())).append(char(c.green())).append(char(c.red())).append('\0');
    }
    for (int row = height - 1; row >= 0; --row) {
        QByteArray line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const QColor c = pixel(x, row);
            if (bpp == 24 || bpp == 32) {
                const int o = x * (bpp / 8);
                line[o] = char(c.blue());
                line[o + 1] = char(c.green());
                line[o + 2] = char(c.red());
            } else {
                const int index = nearest(c, entries);
                const int bit = x * bpp;
                const int shift = 8 - bpp - (bit % 8);
                line[bit / 8] = char(uchar(line[bit / 8]) | (index << shift));
            }
        }
        b.append(line);
    }
    return b;
}

QString writeBmp(const QString& path, int width, int height, int bpp,
                 const std::function<QColor(int, int)>& colour)
{
    writeFile(path, makeBmp(width, height, bpp, colour));
    return path;
}

QByteArray makeWav(int milliseconds, int sampleRate, int channels)
{
    const int frames = int(qint64(sampleRate) * milliseconds / 1000);
    const quint32 dataSize = quint32(frames * channels * 2);
    QByteArray b;
    b.append("RIFF");
    put32(b, 36 + dataSize);
    b.append("WAVEfmt ");
    put32(b, 16);
    put16(b, 1);
    put16(b, quint16(channels));
    put32(b, quint32(sampleRate));
    put32(b, quint32(sampleRate * channels * 2));
    put16(b, quint16(channels * 2));
    put16(b, 16);
    b.append("data");
    put32(b, dataSize);
    for (int i = 0; i < frames; ++i) {
        const auto s = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            put16(b, quint16(s));
    }
    return b;
}

QString writeWav(const QString& path, int milliseconds, int sampleRate)
{
    writeFile(path, makeWav(milliseconds, sampleRate));
    return path;
}

QByteArray makeMidi(int notes)
{
    QByteArray track;
    // Tempo 500000 us per quarter note (120 bpm).
    track.append("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    for (int i = 0; i < notes; ++i) {
        const char note = char(60 + (i % 12));
        track.append('\0').append('\x90').append(note).append('\x60');
        // delta 480 ticks = 0x83 0x60
        track.append('\x83').append('\x60').append('\x80').append(note).append('\0');
    }
    track.append("\x00\xFF\x2F\x00", 4);
    QByteArray b;
    b.append("MThd");
    putBE32(b, 6);
    b.append("\x00\x00\x00\x01\x01\xE0", 6); // format 0, one track, 480 ticks per quarter
    b.append("MTrk");
    putBE32(b, quint32(track.size()));
    b.append(track);
    return b;
}

QString writeMidi(const QString& path, int notes)
{
    writeFile(path, makeMidi(notes));
    return path;
}

} // namespace tlm::test
