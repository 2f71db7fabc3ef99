#include "tests/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <zip.h>

namespace tlm::test {

// One key=value pair per line, closed by CRLF, the last line included; a key without a value still
// keeps its line.
const QByteArray kStartDesign = "NoneScr=true\r\nVideoPosX=0\r\nVideoPosY=0\r\nHSize=320\r\n"
                                "VSize=240\r\nPos=3\r\nVideoFile=\r\nVideoScr=false\r\n"
                                "ImageWidth=0\r\nImageHeight=0\r\nImageFile=\r\nImageScr=false\r\n"
                                "MaskLoaded=false\r\nMaskFile=\r\nBgEnabled=false\r\n"
                                "BgImgCount=0\r\nEffect=0\r\nSpeedFg=100\r\nHStepFg=1\r\n"
                                "VStepFg=1\r\nDiaMeterX=80\r\nDiaMeterY=80\r\n"
                                "CircleCenterNo=1\r\nCircleCenterEnabled=false\r\n"
                                "ElipseEnabled=false\r\nAudioEnabled=false\r\nAudioNo=0\r\n";

ProcessRun runProcess(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProcessRun r;
    // The program gets 120 seconds to end once started. On failure the exit code keeps its initial
    // value and err says why, in place of the program's own output.
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        p.kill();
        // Waits for the killed child to go, so that p is not destroyed while its process is still
        // running.
        p.waitForFinished();
        r.err = program.toLocal8Bit() + " did not run: " + p.errorString().toLocal8Bit();
        return r;
    }
    // After a crash exitCode() has no useful meaning, so a crash is reported as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessRun runProcess(const QString& program, const QStringList& args)
{
    // The system environment is read at the time of the call, so the child also sees the variables
    // TestEnvironment has set.
    return runProcess(program, args, QProcessEnvironment::systemEnvironment());
}

// Lists the archive through libzip, independently of the project's own unzip code. An archive that
// can't be opened gives an empty list, the same as one without entries.
QList<ZipEntryRead> zipEntries(const QByteArray& archive)
{
    QList<ZipEntryRead> out;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: the bytes still belong to archive, which has to
    // outlive za.
    zip_source_t* src =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    // ZIP_CHECKCONS makes libzip compare the local headers with the central directory, so an
    // inconsistent archive fails to open instead of being read leniently.
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!za) {
        // Only a successful open hands the source over to za; after a failed one it must be freed
        // here.
        if (src)
            zip_source_free(src);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        ZipEntryRead e;
        e.name = QString::fromUtf8(st.name);
        e.method = st.comp_method;
        e.compressedSize = qint64(st.comp_size);
        e.bytes.resize(qsizetype(st.size));
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        // A short or failed read, a CRC error for instance, leaves bytes empty while the name and
        // sizes stay, so compare the contents and not just the names.
        if (!f || zip_fread(f, e.bytes.data(), st.size) != zip_int64_t(st.size))
            e.bytes.clear();
        if (f)
            zip_fclose(f);
        out << e;
    }
    zip_close(za);
    return out;
}

// The folders are made first, then the variables that point to them are set. These belong to the
// whole process, so the object has to exist before the tested code looks up its paths, and the one
// built last decides.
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

// A file that can't be opened reads as empty bytes, just like an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void setKey(QByteArray& list, const QByteArray& key, const QByteArray& value)
{
    const QByteArray start = key + '=';
    qsizetype at = 0;
    if (!list.startsWith(start)) {
        const qsizetype lineEnd = list.indexOf('\n' + start);
        if (lineEnd < 0) {
            QTest::qFail(("setKey: the list has no line " + start).constData(), __FILE__, __LINE__);
            return;
        }
        at = lineEnd + 1;
    }
    const qsizetype valueAt = at + start.size();
    qsizetype end = list.indexOf('\n', valueAt);
    if (end < 0)
        end = list.size();
    else if (end > valueAt && list[end - 1] == '\r')
        end -= 1;
    list.replace(valueAt, end - valueAt, value);
}

QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

QByteArray expectedContainer(const QByteArray& engine, const QStringList& index,
                             const QStringList& design, const QByteArray& payload)
{
    constexpr int kIndexAt = 540000;
    constexpr int kDesignAt = 542000;
    constexpr int kPayloadAt = 550000;
    const QByteArray indexText = crlf(index);
    const QByteArray designText = crlf(design);
    const int end =
        payload.isEmpty() ? kDesignAt + int(designText.size()) : kPayloadAt + int(payload.size());
    QByteArray out(end, '\0');
    out.replace(0, engine.size(), engine);
    out.replace(kIndexAt, indexText.size(), indexText);
    out.replace(kDesignAt, designText.size(), designText);
    out.replace(kPayloadAt, payload.size(), payload);
    return out;
}

QObject* requireChild(const QObject* parent, const char* name, const QMetaObject& type)
{
    const QString wanted = QLatin1String(name);
    for (QObject* o : parent->findChildren<QObject*>(wanted)) {
        if (type.cast(o))
            return o;
    }
    qFatal("%s has no %s named %s", qPrintable(parent->objectName()), type.className(), name);
    return nullptr;
}

// WriteOnly truncates, so an existing file is replaced. The folder must exist already, otherwise
// the open fails and the result is false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void appendLe16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void appendLe32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Overwrites four bytes in place and does not grow the array: at + 4 must not exceed its size.
void setLe32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Compares channel by channel, with the limit included, and ignores alpha. With tolerance 2, a red
// of 128 matches 130 but not 131.
bool colourNear(QRgb actual, const QColor& expected, int tolerance)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance &&
           qAbs(qGreen(actual) - expected.green()) <= tolerance &&
           qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

namespace {
void putBE32(QByteArray& b, quint32 v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

// The colour table that bmpHead writes and nearest searches; both must use this one function or
// the stored indices would show other colours. Two entries are black and white. Larger tables step
// the hue and brighten with the index: entry 4 of 16 has hue 90 and value 64 + 764 / 16 = 111.
QColor paletteColour(int index, int entries)
{
    if (entries == 2)
        return index ? Qt::white : Qt::black;
    return QColor::fromHsv((index * 360 / entries) % 360, 255, 64 + (index * 191) / entries);
}

// Tries the whole palette for the smallest squared RGB distance. The strict comparison lets the
// lower index win a tie.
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

namespace {
// The file and info headers and the colour table of a bottom-up BMP.
QByteArray bmpHead(int width, int height, int bpp, int stride)
{
    const int entries = bpp <= 8 ? (1 << bpp) : 0;
    // The pixels start after the 14-byte file header, the 40-byte info header and four bytes per
    // colour: at 54 for 24 bits, at 54 + 1024 = 1078 for 8 bits.
    const quint32 offset = 14 + 40 + entries * 4;
    const quint32 imageSize = quint32(stride) * quint32(height);
    QByteArray b;
    b.append("BM");
    appendLe32(b, offset + imageSize);
    appendLe32(b, 0);
    appendLe32(b, offset);
    appendLe32(b, 40);
    appendLe32(b, quint32(width));
    // A positive height declares the rows bottom-up, which is why makeBmp appends the last row
    // first.
    appendLe32(b, quint32(height));
    appendLe16(b, 1);
    appendLe16(b, quint16(bpp));
    appendLe32(b, 0);
    appendLe32(b, imageSize);
    // Horizontal and vertical resolution in pixels per metre; 2835 is about 72 dpi.
    appendLe32(b, 2835);
    appendLe32(b, 2835);
    appendLe32(b, quint32(entries));
    appendLe32(b, 0);
    for (int i = 0; i < entries; ++i) {
        const QColor c = paletteColour(i, entries);
        b.append(char(c.blue())).append(char(c.green())).append(char(c.red())).append('\0');
    }
    return b;
}

int bmpStride(int width, int bpp)
{
    // Rounds the row up to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 + 31) /
    // 32 = 4 words, so 16 bytes, one of them padding.
    return ((width * bpp + 31) / 32) * 4;
}

// One row of pixels, padded to the stride.
QByteArray bmpRow(int width, int bpp, const std::function<QColor(int x)>& pixel)
{
    const int entries = bpp <= 8 ? (1 << bpp) : 0;
    QByteArray line(bmpStride(width, bpp), '\0');
    for (int x = 0; x < width; ++x) {
        const QColor c = pixel(x);
        if (bpp == 24 || bpp == 32) {
            // Stored as blue, green, red; at 32 bits the fourth byte keeps the zero it was filled
            // with.
            const int o = x * (bpp / 8);
            line[o] = char(c.blue());
            line[o + 1] = char(c.green());
            line[o + 2] = char(c.red());
        } else {
            const int index = nearest(c, entries);
            const int bit = x * bpp;
            // The leftmost pixel takes the highest bits of its byte. At 4 bits, pixel 0 is shifted
            // by 4 and pixel 1 by 8 - 4 - 4 = 0. OR-ing the index in relies on the line starting
            // out as zeros.
            const int shift = 8 - bpp - (bit % 8);
            line[bit / 8] = char(uchar(line[bit / 8]) | (index << shift));
        }
    }
    return line;
}
} // namespace

QByteArray makeBmp(int width, int height, int bpp, const std::function<QColor(int, int)>& colour)
{
    // Without a colour function the picture is a gradient, red growing to the right and green
    // downwards. qMax keeps a picture one pixel wide or high from dividing by zero.
    auto pixel = [&](int x, int y) {
        return colour
                   ? colour(x, y)
                   : QColor((x * 255) / qMax(1, width - 1), (y * 255) / qMax(1, height - 1), 128);
    };
    QByteArray b = bmpHead(width, height, bpp, bmpStride(width, bpp));
    for (int row = height - 1; row >= 0; --row)
        b.append(bmpRow(width, bpp, [&](int x) { return pixel(x, row); }));
    return b;
}

QByteArray makeUniformBmp(int width, int height, int bpp, const QColor& colour)
{
    // Encodes a single row and repeats it, which spares the palette search for the other rows; the
    // row's length is also the stride.
    const QByteArray row = bmpRow(width, bpp, [&colour](int) { return colour; });
    QByteArray b = bmpHead(width, height, bpp, int(row.size()));
    b.reserve(b.size() + row.size() * height);
    for (int y = 0; y < height; ++y)
        b.append(row);
    return b;
}

QString writeUniformBmp(const QString& path, int width, int height, int bpp, const QColor& colour)
{
    writeFile(path, makeUniformBmp(width, height, bpp, colour));
    return path;
}

QString writeBmp(const QString& path, int width, int height, int bpp,
                 const std::function<QColor(int, int)>& colour)
{
    writeFile(path, makeBmp(width, height, bpp, colour));
    return path;
}

QByteArray makeWav(int milliseconds, int sampleRate, int channels)
{
    // The product is taken in 64 bits: 44100 Hz for 60000 ms is 2,646,000,000, more than an int
    // holds.
    const int frames = int(qint64(sampleRate) * milliseconds / 1000);
    const quint32 dataSize = quint32(frames * channels * 2);
    QByteArray b;
    b.append("RIFF");
    // The size leaves out "RIFF" and itself: 4 bytes for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36. One second of 8000 Hz mono has 16000 data bytes, so 16036 is
    // stored.
    appendLe32(b, 36 + dataSize);
    b.append("WAVEfmt ");
    appendLe32(b, 16);
    appendLe16(b, 1);
    appendLe16(b, quint16(channels));
    appendLe32(b, quint32(sampleRate));
    appendLe32(b, quint32(sampleRate * channels * 2));
    appendLe16(b, quint16(channels * 2));
    appendLe16(b, 16);
    b.append("data");
    appendLe32(b, dataSize);
    for (int i = 0; i < frames; ++i) {
        // A 440 Hz sine at about a quarter of full scale, repeated unchanged in each channel.
        const auto s = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate));
        for (int c = 0; c < channels; ++c)
            appendLe16(b, quint16(s));
    }
    return b;
}

QString writeWav(const QString& path, int milliseconds, int sampleRate)
{
    writeFile(path, makeWav(milliseconds, sampleRate));
    return path;
}

// Encodes the same tone as makeWav, in mono IMA ADPCM with 4 bits per sample. It mirrors the
// decoder's state, so each difference is taken from what a decoder will have rebuilt and rounding
// errors don't pile up.
QByteArray makeAdpcmWav(int milliseconds, int sampleRate, bool withFact)
{
    static const int steps[89] = {
        7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int indexShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
    constexpr int blockAlign = 256;
    // The 4-byte block header holds the first sample whole and the other 252 bytes two samples
    // each: 252 * 2 + 1 = 505.
    constexpr int perBlock = (blockAlign - 4) * 2 + 1;
    const int samples = int(qint64(sampleRate) * milliseconds / 1000);
    auto sample = [&](int i) {
        // Past the end the tone is silence, which fills up the last block.
        return i < samples ? int(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate)) : 0;
    };
    QByteArray data;
    int index = 0;
    for (int first = 0; first < samples; first += perBlock) {
        int predicted = sample(first);
        appendLe16(data, quint16(qint16(predicted)));
        // The block header carries the current step index, so index runs on from block to block
        // and a decoder can still start at any of them.
        data.append(char(index)).append('\0');
        quint8 pending = 0;
        for (int k = 1; k < perBlock; ++k) {
            int diff = sample(first + k) - predicted;
            int code = 0;
            if (diff < 0) {
                code = 8;
                diff = -diff;
            }
            int step = steps[index];
            int delta = step >> 3;
            // Tries the step, its half and its quarter in turn, adding up what a decoder will add.
            // With step 7 and diff 10, bit 4 leaves 3, bit 2 takes 3 and bit 1 takes nothing: code
            // 6, delta 10, and the index rises by 6.
            for (int bit = 4; bit > 0; bit >>= 1, step >>= 1) {
                if (diff >= step) {
                    code |= bit;
                    diff -= step;
                    delta += step;
                }
            }
            // The clamps are part of the decoding rule. Without them predicted could leave the
            // 16-bit range, and index the 89 steps.
            predicted = qBound(-32768, predicted + ((code & 8) ? -delta : delta), 32767);
            index = qBound(0, index + indexShift[code], 88);
            // The earlier sample of a pair goes into the low half of the byte. k ends at 504, an
            // even number, so no half byte is left pending at the end of a block.
            if (k % 2)
                pending = quint8(code);
            else
                data.append(char(pending | (code << 4)));
        }
    }
    QByteArray b;
    b.append("RIFF");
    // "WAVE", the fmt chunk of 8 + 20 bytes, the optional fact chunk of 12, then the data header
    // and data. The blocks are 256 bytes long, so the data never need a padding byte.
    appendLe32(b, quint32(4 + 28 + (withFact ? 12 : 0) + 8 + data.size()));
    b.append("WAVEfmt ");
    appendLe32(b, 20);
    appendLe16(b, 0x11);
    appendLe16(b, 1);
    appendLe32(b, quint32(sampleRate));
    appendLe32(b, quint32(qint64(sampleRate) * blockAlign / perBlock));
    appendLe16(b, blockAlign);
    appendLe16(b, 4);
    // Two more bytes of format data follow: the number of samples per block.
    appendLe16(b, 2);
    appendLe16(b, perBlock);
    // Only fact gives the true length. One second at 8000 Hz takes 16 blocks, which decode to 16 *
    // 505 = 8080 samples, while fact says 8000.
    if (withFact) {
        b.append("fact");
        appendLe32(b, 4);
        appendLe32(b, quint32(samples));
    }
    b.append("data");
    appendLe32(b, quint32(data.size()));
    b.append(data);
    return b;
}

QByteArray makeMidi(int notes)
{
    QByteArray track;
    // Tempo 500000 us per quarter note (120 bpm).
    track.append("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    for (int i = 0; i < notes; ++i) {
        // Climbs the twelve semitones from note 60 and starts over. A note sounds for one quarter,
        // half a second at this tempo, so four notes last two seconds.
        const char note = char(60 + (i % 12));
        track.append('\0').append('\x90').append(note).append('\x60');
        // delta 480 ticks = 0x83 0x60
        track.append('\x83').append('\x60').append('\x80').append(note).append('\0');
    }
    // The end-of-track event, which a track must close with. The explicit length is needed because
    // the bytes contain zeros, where a plain string would stop.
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

QString writeEncodedSound(const QString& path, int milliseconds, SoundCodec codec)
{
    QStringList tail;
    switch (codec) {
    case SoundCodec::Mp3:
        tail = QStringList{"lamemp3enc", "!", "xingmux"};
        break;
    case SoundCodec::Opus:
        tail = QStringList{"opusenc", "!", "oggmux"};
        break;
    case SoundCodec::Vorbis:
        tail = QStringList{"vorbisenc", "!", "oggmux"};
        break;
    case SoundCodec::Flac:
        tail = QStringList{"flacenc"};
        break;
    case SoundCodec::M4a:
        tail = QStringList{"voaacenc", "!", "mp4mux"};
        break;
    case SoundCodec::Adts:
        tail = QStringList{"voaacenc", "!", "audio/mpeg,stream-format=adts"};
        break;
    }
    // Buffers of 10 ms, so the tone lasts exactly as asked.
    QStringList args{"-q",
                     "audiotestsrc",
                     QStringLiteral("num-buffers=%1").arg(milliseconds / 10),
                     "samplesperbuffer=441",
                     "!",
                     "audio/x-raw,rate=44100,channels=2",
                     "!",
                     "audioconvert",
                     "!",
                     "audioresample",
                     "!"};
    args << tail << "!"
         << "filesink" << QStringLiteral("location=%1").arg(path);
    const ProcessRun run = runProcess(QStringLiteral("gst-launch-1.0"), args);
    if (run.exitCode != 0 || !QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        qWarning("gst-launch-1.0 made no %s: %s", qPrintable(path), run.err.constData());
        return {};
    }
    return path;
}

namespace {
// The 8-bit clips' palette: a 6 x 6 x 6 cube, then 40 greys. A changing
// palette turns the cube by `shift` entries.
QRgb aviPaletteEntry(int i, int shift = 0)
{
    if (i < 216) {
        // Entry i shows cube colour i + shift, wrapped within the 216; the greys stay where they
        // are.
        i = (i + shift) % 216;
        return qRgb((i / 36) * 51, ((i / 6) % 6) * 51, (i % 6) * 51);
    }
    const int g = 8 + (i - 216) * 6;
    return qRgb(g, g, g);
}

uchar aviPaletteIndex(QRgb c, int shift = 0)
{
    // Rounds a channel to the nearest of six levels 51 apart: 127 gives level 2 and 128 gives
    // level 3.
    auto level = [](int v) { return (v * 5 + 127) / 255; };
    const int cube = level(qRed(c)) * 36 + level(qGreen(c)) * 6 + level(qBlue(c));
    // Undoes the turn made by aviPaletteEntry. Pure green is cube colour 30; with shift 40 it gets
    // index 30 - 40 + 216 = 206, and entry 206 turned by 40 is 30 again. Adding 216 keeps the
    // remainder from going negative. The greys are never chosen.
    return uchar((cube - shift % 216 + 216) % 216);
}

// One frame as the bottom-up rows of a device-independent bitmap.
QByteArray dibRows(const QImage& image, int bytesPerPixel, int shift = 0, bool topDown = false)
{
    const int w = image.width();
    const int h = image.height();
    const int stride = ((w * bytesPerPixel + 3) / 4) * 4;
    QByteArray out(stride * h, '\0');
    for (int row = 0; row < h; ++row) {
        const auto* src =
            reinterpret_cast<const QRgb*>(image.constScanLine(topDown ? row : h - 1 - row));
        char* dst = out.data() + row * stride;
        for (int x = 0; x < w; ++x) {
            if (bytesPerPixel == 3) {
                dst[x * 3] = char(qBlue(src[x]));
                dst[x * 3 + 1] = char(qGreen(src[x]));
                dst[x * 3 + 2] = char(qRed(src[x]));
            } else {
                dst[x] = char(aviPaletteIndex(src[x], shift));
            }
        }
    }
    return out;
}

// RLE8: runs of one index as (count, index), each row closed by 0 0 and the
// bitmap by 0 1.
QByteArray rle8(const QImage& image)
{
    QByteArray out;
    const int w = image.width();
    const int h = image.height();
    for (int row = h - 1; row >= 0; --row) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        int x = 0;
        while (x < w) {
            const uchar index = aviPaletteIndex(src[x]);
            int run = 1;
            // A run stops at 255 because its count is one byte. A row of 300 equal pixels becomes
            // a run of 255 and one of 45. A count of 0 can't occur here, as it introduces the end
            // markers.
            while (x + run < w && run < 255 && aviPaletteIndex(src[x + run]) == index)
                ++run;
            out.append(char(run)).append(char(index));
            x += run;
        }
        out.append('\0').append('\0');
    }
    out.append('\0').append('\x01');
    return out;
}

void putChunk(QByteArray& b, const char* id, const QByteArray& data)
{
    b.append(id, 4);
    // The stored size leaves out the padding byte that keeps chunks on even offsets: 5 data bytes
    // are stored as size 5 but take up 8 + 6 = 14 bytes.
    appendLe32(b, quint32(data.size()));
    b.append(data);
    if (data.size() % 2)
        b.append('\0');
}

QByteArray list(const char* type, const QByteArray& content)
{
    QByteArray b;
    b.append("LIST");
    // The size of a list includes its four-letter type, hence the 4.
    appendLe32(b, quint32(content.size() + 4));
    b.append(type, 4);
    b.append(content);
    return b;
}
} // namespace

QByteArray makeAvi(int width, int height, int frames, int fps, AviCodec codec,
                   const std::function<QImage(int)>& picture)
{
    const bool palette =
        codec == AviCodec::Pal8 || codec == AviCodec::Pal8Changing || codec == AviCodec::Rle8;
    const char* chunkId = codec == AviCodec::Mjpeg || codec == AviCodec::Rle8 ? "00dc" : "00db";

    QByteArray movi;
    QByteArray index;
    quint32 largest = 0;
    for (int f = 0; f < frames; ++f) {
        QImage image = picture(f).convertToFormat(QImage::Format_RGB32);
        if (image.size() != QSize(width, height))
            image = image.scaled(width, height);
        QByteArray data;
        switch (codec) {
        case AviCodec::Mjpeg: {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPG", 95);
            break;
        }
        case AviCodec::Rgb24:
            data = dibRows(image, 3);
            break;
        case AviCodec::Rgb24TopDown:
            data = dibRows(image, 3, 0, true);
            break;
        case AviCodec::Pal8:
            data = dibRows(image, 1);
            break;
        case AviCodec::Pal8Changing:
            data = dibRows(image, 1, f);
            if (f > 0) {
                // A palette change chunk: first entry 0, 256 entries, R G B flags.
                QByteArray change("\0\0\0\0", 4);
                for (int i = 0; i < 256; ++i) {
                    const QRgb c = aviPaletteEntry(i, f);
                    change.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
                    change.append('\0');
                }
                putChunk(movi, "00pc", change);
            }
            break;
        case AviCodec::Rle8:
            data = rle8(image);
            break;
        }
        index.append(chunkId, 4);
        appendLe32(index, 0x10); // key frame
        appendLe32(index, quint32(4 + movi.size()));
        appendLe32(index, quint32(data.size()));
        largest = qMax(largest, quint32(data.size()));
        putChunk(movi, chunkId, data);
    }

    QByteArray avih;
    appendLe32(avih, quint32(1000000 / qMax(1, fps)));
    appendLe32(avih, largest * quint32(fps));
    appendLe32(avih, 0);
    appendLe32(avih, 0x10); // has index
    appendLe32(avih, quint32(frames));
    appendLe32(avih, 0);
    appendLe32(avih, 1);
    appendLe32(avih, largest);
    appendLe32(avih, quint32(width));
    appendLe32(avih, quint32(height));
    for (int i = 0; i < 4; ++i)
        appendLe32(avih, 0);

    QByteArray strh;
    strh.append("vids");
    switch (codec) {
    case AviCodec::Mjpeg:
        strh.append("MJPG");
        break;
    case AviCodec::Rle8:
        strh.append("mrle");
        break;
    default:
        strh.append("DIB ");
        break;
    }
    appendLe32(strh, 0);
    appendLe16(strh, 0);
    appendLe16(strh, 0);
    appendLe32(strh, 0);
    appendLe32(strh, 1);            // scale
    appendLe32(strh, quint32(fps)); // rate
    appendLe32(strh, 0);
    appendLe32(strh, quint32(frames));
    appendLe32(strh, largest);
    appendLe32(strh, 0xFFFFFFFFu);
    appendLe32(strh, 0);
    appendLe16(strh, 0);
    appendLe16(strh, 0);
    appendLe16(strh, quint16(width));
    appendLe16(strh, quint16(height));

    QByteArray strf;
    appendLe32(strf, 40);
    const bool rgb = codec == AviCodec::Rgb24 || codec == AviCodec::Rgb24TopDown;
    appendLe32(strf, quint32(width));
    appendLe32(strf, codec == AviCodec::Rgb24TopDown ? quint32(-height) : quint32(height));
    appendLe16(strf, 1);
    appendLe16(strf, rgb || codec == AviCodec::Mjpeg ? 24 : 8);
    switch (codec) {
    case AviCodec::Mjpeg:
        strf.append("MJPG");
        break;
    case AviCodec::Rle8:
        appendLe32(strf, 1);
        break;
    default:
        appendLe32(strf, 0);
        break;
    }
    appendLe32(strf, rgb ? quint32(((width * 3 + 3) / 4) * 4 * height)
                         : quint32(((width + 3) / 4) * 4 * height));
    appendLe32(strf, 0);
    appendLe32(strf, 0);
    appendLe32(strf, palette ? 256 : 0);
    appendLe32(strf, 0);
    if (palette) {
        for (int i = 0; i < 256; ++i) {
            const QRgb c = aviPaletteEntry(i);
            strf.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
        }
    }

    QByteArray strl;
    putChunk(strl, "strh", strh);
    putChunk(strl, "strf", strf);
    if (codec == AviCodec::Rgb24TopDown) {
        // The video properties FFmpeg adds: with them GStreamer's demuxer
        // reads a negative pixel aspect ratio from the negative height.
        QByteArray vprp;
        for (quint32 v :
             {0u, 0u, quint32(fps), quint32(width), quint32(height),
              quint32(width) << 16 | quint32(height), quint32(width), quint32(height), 1u,
              quint32(height), quint32(width), quint32(height), quint32(width), 0u, 0u, 0u, 0u})
            appendLe32(vprp, v);
        putChunk(strl, "vprp", vprp);
    }
    QByteArray hdrl;
    putChunk(hdrl, "avih", avih);
    hdrl.append(list("strl", strl));

    QByteArray body;
    body.append("AVI ");
    body.append(list("hdrl", hdrl));
    body.append(list("movi", movi));
    putChunk(body, "idx1", index);

    QByteArray b;
    b.append("RIFF");
    appendLe32(b, quint32(body.size()));
    b.append(body);
    return b;
}

QByteArray makeAvi(int width, int height, int frames, int fps, AviCodec codec,
                   const std::function<QColor(int, int, int)>& colour)
{
    // The lambda takes one int and returns an image, which selects the overload above. Without a
    // colour function, blue rises by 51 per frame, so neighbouring frames of the gradient can be
    // told apart.
    return makeAvi(width, height, frames, fps, codec, [&](int f) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = colour ? colour(f, x, y).rgb()
                                 : qRgb((x * 255) / qMax(1, width - 1),
                                        (y * 255) / qMax(1, height - 1), (f * 51) % 256);
        }
        return image;
    });
}

QString writeAvi(const QString& path, int width, int height, int frames, int fps, AviCodec codec,
                 const std::function<QColor(int, int, int)>& colour)
{
    writeFile(path, makeAvi(width, height, frames, fps, codec, colour));
    return path;
}

QByteArray loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    const QByteArray folder = "/imageformats/";
    QByteArrayList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf(folder);
        if (at >= 0 && !names.contains(line.mid(at + folder.size())))
            names << line.mid(at + folder.size());
    }
    std::sort(names.begin(), names.end());
    return names.join(' ');
}

} // namespace tlm::test
