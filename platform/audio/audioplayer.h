#pragma once

#include "platform/audio/midifile.h"

#include <QObject>
#include <QString>

#include <memory>

namespace tlm {

class TSoundBackend;
enum class TSoundState { Closed, Stopped, Playing, Paused };

// Plays one sound file, WAV, MIDI or compressed (MP3, Ogg Vorbis, Opus,
// FLAC, AAC), told apart by content. Open is
// synchronous: the file is checked and measured at once and a missing or
// unreadable file raises TError with the cause; the first play() prepares
// the sound output (and raises when the track cannot be played). Times are
// in milliseconds.
// All are played by the media layer's GStreamer sound player, the engine's
// own: WAV and compressed files straight from the file, MIDI files synthesised by WildMIDI
// into a WAV in memory (so the length measured is the length heard). The
// measuring and the synthesiser are loaded with the media module on the
// first open(), the player with the sound module on the first play().
class TAudioPlayer : public QObject {
    Q_OBJECT
public:
    using State = TSoundState;

    explicit TAudioPlayer(QObject* parent = nullptr);
    ~TAudioPlayer() override;

    // Closes the current file first; on failure the player stays closed.
    void open(const QString& fileName);
    void close();
    bool isOpen() const;
    QString fileName() const;
    State state() const;

    // Play starts from the beginning once the end was reached; Pause keeps
    // the position; Stop halts and rewinds. Play and Pause raise TError when
    // no file is open; Stop then does nothing.
    void play();
    void pause();
    void stop();

    qint64 length() const;
    // Stands at length() once the track has ended.
    qint64 position() const;

    // The cause of the last playback failure (empty if none).
    QString errorString() const;

Q_SIGNALS:
    // The track played to its end, or playback failed (see errorString()).
    void completed();

private:
    void finish();
    // Makes the sound output ready for the open file.
    void prepare();

    std::unique_ptr<TSoundBackend> m_player; // made by the first play()
    QString m_fileName;
    QString m_error;
    qint64 m_length = 0;
    State m_state = State::Closed;
    bool m_atEnd = false;
    bool m_prepared = false;
};

// The check and measure that open() makes, without a player or a sound
// device: the length in milliseconds, or TError with the cause.
qint64 measureSound(const QString& fileName);

} // namespace tlm
