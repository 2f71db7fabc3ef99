#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

namespace tlm {

// A MIDI file synthesised by WildMIDI, read as a 16-bit stereo 44100 Hz WAV
// stream. Samples are rendered only when read, a chunk at a time, so opening
// a long piece costs nothing and the reader may seek anywhere. The
// synthesiser is in the media module, loaded on first use.
class TMidiRender : public QIODevice {
    Q_OBJECT
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBytesPerFrame = 4;
    static constexpr qint64 kHeaderSize = 44;

    // Loads and checks the file; raises TError with the cause for a missing
    // or unreadable file, or when the synthesiser has no instruments.
    explicit TMidiRender(const QString& path, QObject* parent = nullptr);
    ~TMidiRender() override;

    qint64 frames() const { return m_frames; }
    qint64 lengthMs() const { return (m_frames * 1000 + kSampleRate / 2) / kSampleRate; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return kHeaderSize + m_frames * kBytesPerFrame; }
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_frames = 0; // set as the stream is opened, so declared first
    std::unique_ptr<QIODevice> m_stream;
};

} // namespace tlm
