#pragma once

#include <QIODevice>

namespace tlm {

// A MIDI file synthesised as a 16-bit stereo 44100 Hz WAV stream of
// `frames()` frames after its 44-byte header, read and sought at will: what
// the synthesiser in the media module gives and the designer reads through.
class TMidiStream : public QIODevice {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kBytesPerFrame = 4;
    static constexpr qint64 kHeaderSize = 44;

    using QIODevice::QIODevice;

    qint64 frames() const { return m_frames; }
    qint64 lengthMs() const { return (m_frames * 1000 + kSampleRate / 2) / kSampleRate; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return kHeaderSize + m_frames * kBytesPerFrame; }

protected:
    qint64 writeData(const char*, qint64) override { return -1; }

    qint64 m_frames = 0;
};

} // namespace tlm
