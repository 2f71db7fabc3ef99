#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace tlm {

class TMidiRender;

// Plays one sound file, WAV or MIDI, told apart by content. Open is
// synchronous: the file is checked and measured at once and a missing or
// unplayable file raises TError with the cause. Times are in milliseconds.
// WAV files are played by Qt Multimedia; MIDI files are synthesised while
// they play and handed to the same player as a WAV stream.
class TAudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Stopped, Playing, Paused };

    explicit TAudioPlayer(QObject* parent = nullptr);
    ~TAudioPlayer() override;

    // Closes the current file first; on failure the player stays closed.
    void open(const QString& fileName);
    void close();
    bool isOpen() const { return m_state != State::Closed; }
    QString fileName() const { return m_fileName; }
    State state() const { return m_state; }

    // Play starts from the beginning once the end was reached; Pause keeps
    // the position; Stop halts and rewinds. Play and Pause raise TError when
    // no file is open; Stop then does nothing.
    void play();
    void pause();
    void stop();

    qint64 length() const { return m_length; }
    // Stands at length() once the track has ended.
    qint64 position() const;

    // The cause of the last playback failure (empty if none).
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // The track played to its end, or playback failed (see errorString()).
    void completed();

private:
    void ensurePlayer();
    void finish();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    std::unique_ptr<TMidiRender> m_midi;
    QString m_fileName;
    QString m_error;
    qint64 m_length = 0;
    State m_state = State::Closed;
    bool m_atEnd = false;
};

// True when the file's first bytes are those of a standard MIDI file.
bool isMidiFile(const QString& path);
// True when the player takes the file for MIDI: by its content or its name.
bool isMidiSound(const QString& fileName);
// The check and measure that open() makes, without a player or a sound
// device: the length in milliseconds, or TError with the cause.
qint64 measureSound(const QString& fileName);

} // namespace tlm
