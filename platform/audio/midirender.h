#pragma once

#include "platform/mediamodule/midistream.h"

#include <QString>

#include <memory>

namespace tlm {

// A MIDI file synthesised by WildMIDI, read as a 16-bit stereo 44100 Hz WAV
// stream. Samples are rendered only when read, a chunk at a time, so opening
// a long piece costs nothing and the reader may seek anywhere. The
// synthesiser is in the media module, loaded on first use.
class TMidiRender : public TMidiStream {
    Q_OBJECT
public:
    // Loads and checks the file; raises TError with the cause for a missing
    // or unreadable file, or when the synthesiser has no instruments.
    explicit TMidiRender(const QString& path, QObject* parent = nullptr);
    ~TMidiRender() override;

    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    std::unique_ptr<QIODevice> m_stream;
};

} // namespace tlm
