#pragma once

#include "platform/mediamodule/mediamodule.h"

#include <QObject>

class QAudioOutput;
class QMediaPlayer;

namespace tlm {

class TWildMidiRender;

// A sound file played by Qt Multimedia: WAV files as they are, MIDI files
// synthesised by WildMIDI while they play and handed over as a WAV stream.
class TQtSoundPlayer final : public TSoundBackend {
public:
    TQtSoundPlayer();
    ~TQtSoundPlayer() override;

    void open(const QString& fileName) override;
    void close() override;
    void play() override;
    void pause() override;
    void stop() override;
    TSoundState state() const override { return m_state; }
    QString fileName() const override { return m_fileName; }
    qint64 length() const override { return m_length; }
    qint64 position() const override;
    QString errorString() const override { return m_error; }
    void setOnCompleted(std::function<void()> onCompleted) override
    {
        m_onCompleted = std::move(onCompleted);
    }

private:
    void ensurePlayer();
    void finish();

    QObject m_owner; // parent of the player and its output
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_output = nullptr;
    std::unique_ptr<TWildMidiRender> m_midi;
    std::function<void()> m_onCompleted;
    QString m_fileName;
    QString m_error;
    qint64 m_length = 0;
    TSoundState m_state = TSoundState::Closed;
    bool m_atEnd = false;
};

} // namespace tlm
