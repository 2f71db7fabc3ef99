#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace tlm::test {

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
bool writeFile(const QString& path, const QByteArray& bytes);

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

// A type-0 MIDI file playing `notes` quarter notes at 120 beats per minute.
QByteArray makeMidi(int notes = 4);
QString writeMidi(const QString& path, int notes = 4);

} // namespace tlm::test
