/*
 * Plays one sound file at a time through QMediaPlayer, which gets either the URL of a WAV file or
 * a WAV stream rendered from MIDI. Opening measures the length before the player gets its source.
 * Play, pause and stop set m_state before they call the player, because the signal handlers read
 * it to decide whether an end or an error counts. m_atEnd tells a track that ran out from one that
 * was stopped, which position() and the next play() depend on.
 */
#include "platform/mediamodule/qtsoundplayer.h"

#include "platform/audio/midifile.h"
#include "platform/errors.h"
#include "platform/mediamodule/wavmeasure.h"
#include "platform/mediamodule/wildmidirender.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

namespace tlm {

TQtSoundPlayer::TQtSoundPlayer() = default;

TQtSoundPlayer::~TQtSoundPlayer()
{
    // m_midi is declared after m_owner and so is destroyed before the player m_owner holds;
    // closing first makes the player drop the stream in time.
    close();
}

void TQtSoundPlayer::ensurePlayer()
{
    if (m_player)
        return;
    // Created on first use, so windows that never play sound never start the
    // multimedia backend.
    m_player = new QMediaPlayer(&m_owner);
    m_output = new QAudioOutput(&m_owner);
    m_player->setAudioOutput(m_output);
    QObject::connect(m_player, &QMediaPlayer::mediaStatusChanged, &m_owner,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia && m_state == TSoundState::Playing)
                             finish();
                     });
    QObject::connect(m_player, &QMediaPlayer::errorOccurred, &m_owner,
                     [this](QMediaPlayer::Error error, const QString& text) {
                         // While stopped or paused an error only leaves its text; while playing it
                         // also ends the track.
                         if (error == QMediaPlayer::NoError || m_state == TSoundState::Closed)
                             return;
                         m_error = text.isEmpty() ? QStringLiteral("playback failed") : text;
                         if (m_state == TSoundState::Playing)
                             finish();
                     });
}

void TQtSoundPlayer::finish()
{
    // Settled before the callback runs, so a handler that calls play() finds a stopped track and
    // restarts it from the beginning.
    m_atEnd = true;
    m_state = TSoundState::Stopped;
    if (m_onCompleted)
        m_onCompleted();
}

void TQtSoundPlayer::open(const QString& fileName)
{
    close();
    const bool midi = isMidiSound(fileName);
    // Both kinds are checked and measured before the player is touched: a file that throws leaves
    // this object closed, with the previous track already gone.
    std::unique_ptr<TWildMidiRender> render;
    qint64 length = 0;
    if (midi) {
        render = std::make_unique<TWildMidiRender>(fileName);
        length = render->lengthMs();
    } else {
        length = ffmpegMeasureWav(fileName);
    }

    ensurePlayer();
    m_midi = std::move(render);
    // The player does not own the device, so m_midi keeps it alive. The URL names no real file and
    // only hints at the format.
    if (m_midi)
        m_player->setSourceDevice(m_midi.get(), QUrl(QStringLiteral("midi.wav")));
    else
        m_player->setSource(QUrl::fromLocalFile(fileName));
    m_fileName = fileName;
    m_length = length;
    m_error.clear();
    m_atEnd = false;
    m_state = TSoundState::Stopped;
}

void TQtSoundPlayer::close()
{
    if (m_state == TSoundState::Closed)
        return;
    // Set first, so that signals raised by the calls below cannot reach finish().
    m_state = TSoundState::Closed;
    if (m_player) {
        m_player->stop();
        // The player lets go of the stream before the stream goes.
        m_player->setSource(QUrl());
    }
    m_midi.reset();
    m_fileName.clear();
    m_length = 0;
    m_atEnd = false;
}

void TQtSoundPlayer::play()
{
    if (m_state == TSoundState::Closed)
        throw TError(QStringLiteral("No audio file is open"));
    if (m_state == TSoundState::Playing)
        return;
    if (m_atEnd) {
        m_atEnd = false;
        m_player->setPosition(0);
    }
    m_error.clear();
    // Set before the call, so an error raised during it still counts as a playback failure.
    m_state = TSoundState::Playing;
    m_player->play();
}

void TQtSoundPlayer::pause()
{
    if (m_state == TSoundState::Closed)
        throw TError(QStringLiteral("No audio file is open"));
    if (m_state != TSoundState::Playing)
        return;
    m_state = TSoundState::Paused;
    m_player->pause();
}

void TQtSoundPlayer::stop()
{
    if (m_state == TSoundState::Closed)
        return;
    m_state = TSoundState::Stopped;
    m_atEnd = false;
    m_player->stop();
}

qint64 TQtSoundPlayer::position() const
{
    if (m_state == TSoundState::Closed)
        return 0;
    if (m_atEnd)
        return m_length;
    if (m_state == TSoundState::Stopped)
        return 0;
    // The player's clock can differ from the measured length: 1012 ms in a track of 1000 ms is
    // reported as 1000.
    return qBound<qint64>(0, m_player->position(), m_length);
}

} // namespace tlm
