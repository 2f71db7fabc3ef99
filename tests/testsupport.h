#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QProcessEnvironment;

namespace tlm::test {

// The design list of the model's start values, as "S&ave" writes it.
extern const QByteArray kStartDesign;

// What a program run as a process did.
struct ProcessRun {
    int exitCode = -1; // -1 when it crashed, did not start or did not finish
    QByteArray out;
    QByteArray err;
};
ProcessRun runProcess(const QString& program, const QStringList& args,
                      const QProcessEnvironment& env);
ProcessRun runProcess(const QString& program, const QStringList& args);

// Isolates a test: a temporary folder that serves as system directory and
// XDG config home, and Qt's standard paths in test mode.
class TestEnvironment {
public:
    TestEnvironment();
    QString path() const { return m_dir.path(); }
    QString systemDir() const { return m_dir.path() + QStringLiteral("/system"); }
    QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString& path);

// Little-endian numbers, as every RIFF and BMP field is stored: appended to
// `b`, or written over the bytes at `at`.
void appendLe16(QByteArray& b, quint16 v);
void appendLe32(QByteArray& b, quint32 v);
void setLe32(QByteArray& b, qsizetype at, quint32 v);

// Whether each of red, green and blue of `actual` lies within `tolerance`
// of `expected` (decoders and scaling round a little).
bool colourNear(QRgb actual, const QColor& expected, int tolerance);
bool writeFile(const QString& path, const QByteArray& bytes);

// Sets `key`'s value in a design list (its first line "key=..."), failing
// the running test when there is no such line: an edit of a key the list
// does not hold would otherwise leave the test checking something else.
void setKey(QByteArray& list, const QByteArray& key, const QByteArray& value);

// `lines`, each ended by CR LF, as design lists and container indexes hold them.
QByteArray crlf(const QStringList& lines);

// The container as its layout defines it, assembled independently of the
// writer: `engine`, zeros, the index at 540000, the design at 542000, the
// payload at 550000; the file ends with the payload or, without one, the
// design block.
QByteArray expectedContainer(const QByteArray& engine, const QStringList& index,
                             const QStringList& design, const QByteArray& payload);

// The child of `parent` named `name` (a page's control, found as a person
// finds it, by what it is); stops the test run when there is none, since a
// test going on with a null control would only crash further on.
QObject* requireChild(const QObject* parent, const char* name, const QMetaObject& type);
template <typename T> T* child(const QObject* parent, const char* name)
{
    return static_cast<T*>(requireChild(parent, name, T::staticMetaObject));
}

// One entry of a zip archive as read back by a test.
struct ZipEntryRead {
    QString name;
    int method = -1;
    qint64 compressedSize = -1;
    QByteArray bytes; // empty when the entry cannot be read (a wrong CRC, say)
    // Same name, method and contents; the compressed size may differ.
    bool operator==(const ZipEntryRead& o) const
    {
        return name == o.name && method == o.method && bytes == o.bytes;
    }
};
// Every entry of a zip archive held in memory; empty when it is not one.
QList<ZipEntryRead> zipEntries(const QByteArray& archive);

// A BMP of one colour everywhere, written row by row: for pictures far
// larger than a per-pixel callback makes quick.
QByteArray makeUniformBmp(int width, int height, int bitsPerPixel, const QColor& colour);
QString writeUniformBmp(const QString& path, int width, int height, int bitsPerPixel,
                        const QColor& colour);

// A BMP file of the given size and bit depth (1, 4, 8, 24 or 32), pixel (x,y)
// coloured by `colour` (palette depths map colours to the nearest entry of a
// generated palette).
QByteArray makeBmp(int width, int height, int bitsPerPixel = 24,
                   const std::function<QColor(int, int)>& colour = {});
QString writeBmp(const QString& path, int width, int height, int bitsPerPixel = 24,
                 const std::function<QColor(int, int)>& colour = {});

// A 16-bit PCM WAV of the given length (a sine tone).
QByteArray makeWav(int milliseconds, int sampleRate = 22050, int channels = 1);
QString writeWav(const QString& path, int milliseconds, int sampleRate = 22050);

// A mono IMA ADPCM WAV (blocks of 256 bytes, 505 samples) of the given
// length; the last block is padded, and only a "fact" chunk tells the true
// sample count.
QByteArray makeAdpcmWav(int milliseconds, int sampleRate = 22050, bool withFact = true);

// A type-0 MIDI file playing `notes` quarter notes at 120 beats per minute.
QByteArray makeMidi(int notes = 4);
QString writeMidi(const QString& path, int notes = 4);

// A sine tone of `milliseconds` (44.1 kHz stereo) encoded by GStreamer's
// command line (gst-launch-1.0): MP3 with a Xing header, Opus and Vorbis in
// Ogg, FLAC, AAC in MPEG-4 (.m4a) or as an ADTS stream (.aac). Returns
// `path`, or an empty string with a warning saying why when it could not
// be made.
enum class SoundCodec { Mp3, Opus, Vorbis, Flac, M4a, Adts };
QString writeEncodedSound(const QString& path, int milliseconds, SoundCodec codec);

// AVI clips, written as plain RIFF: Motion JPEG, uncompressed 24-bit, 8-bit
// with a palette, and 8-bit run-length encoded. The 8-bit kinds use a
// 6 x 6 x 6 colour cube (channel levels 0, 51, ..., 255) followed by greys,
// so colours whose channels are multiples of 51 come through exactly.
// Pal8Changing turns the palette by one entry per frame (a palette change
// chunk before every frame after the first), with the pixels following it.
enum class AviCodec { Mjpeg, Rgb24, Rgb24TopDown, Pal8, Pal8Changing, Rle8 };
QByteArray makeAvi(int width, int height, int frames, int fps, AviCodec codec,
                   const std::function<QImage(int frame)>& picture);
// Rgb24TopDown stores its rows top first with a negative height, as FFmpeg's
// rawvideo encoder writes them.
// Pixel (x, y) of frame f coloured by `colour` (a moving gradient by default).
QByteArray makeAvi(int width, int height, int frames = 5, int fps = 25,
                   AviCodec codec = AviCodec::Rgb24,
                   const std::function<QColor(int, int, int)>& colour = {});
QString writeAvi(const QString& path, int width, int height, int frames = 5, int fps = 25,
                 AviCodec codec = AviCodec::Rgb24,
                 const std::function<QColor(int, int, int)>& colour = {});

// Qt's image format plugins this process has loaded, by file name in name
// order and separated by spaces ("libqgif.so libqjpeg.so"); empty for none.
QByteArray loadedImagePlugins();

} // namespace tlm::test
