#pragma once

#include "platform/mediamodule/midistream.h"

#include <QString>

namespace tlm {

// A MIDI file synthesised by WildMIDI, read as a 16-bit stereo 44100 Hz WAV
// stream. Samples are rendered only when read, a chunk at a time, so opening
// a long piece costs nothing and the reader may seek anywhere.
class TWildMidiRender : public TMidiStream {
    Q_OBJECT
public:
    // Loads and checks the file; raises TError with the cause for a missing
    // or unreadable file, or when the synthesiser has no instruments.
    explicit TWildMidiRender(const QString& path, QObject* parent = nullptr);
    ~TWildMidiRender() override;

    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void* openPiece();
    // Makes the synthesiser render `frame` next.
    void moveTo(qint64 frame);
    // Renders the frames from m_nextFrame on into m_chunk.
    void renderChunk();

    QByteArray m_bytes; // the file, which the synthesiser reloads to rewind
    void* m_midi = nullptr;
    QByteArray m_header;
    QByteArray m_chunk;
    qint64 m_chunkFrame = 0; // first frame held in m_chunk
    qint64 m_nextFrame = 0;  // the frame the synthesiser renders next
};

} // namespace tlm
