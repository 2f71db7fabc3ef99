#include "platform/audio/audioplayer.h"

#include "platform/audio/midirender.h"
#include "platform/audio/wavinfo.h"
#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

namespace tlm {

bool isMidiFile(const QString& path)
{
    QFile f;
    if (!openRegularFile(f, path))
        return false;
    const QByteArray head = f.read(12);
    if (head.startsWith("MThd"))
        return true;
    // RIFF MIDI (.rmi) wraps the same data.
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "RMID";
}

TAudioPlayer::TAudioPlayer(QObject* parent)
    : QObject(parent)
{
}

TAudioPlayer::~TAudioPlayer()
{
    close();
}

void TAudioPlayer::ensurePlayer()
{
    if (m_player)
        return;
    // Created on first use, so windows that never play sound never start the
    // multimedia backend.
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia && m_state == State::Playing)
                    finish();
            });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& text) {
                if (error == QMediaPlayer::NoError || m_state == State::Closed)
                    return;
                m_error = text.isEmpty() ? QStringLiteral("playback failed") : text;
                if (m_state == State::Playing)
                    finish();
            });
}

void TAudioPlayer::finish()
{
    m_atEnd = true;
    m_state = State::Stopped;
    Q_EMIT completed();
}

bool isMidiSound(const QString& fileName)
{
    return isMidiFile(fileName) || fileName.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".midi"), Qt::CaseInsensitive);
}

qint64 measureSound(const QString& fileName)
{
    if (isMidiSound(fileName))
        return TMidiRender(fileName).lengthMs();
    return measureWav(fileName);
}

void TAudioPlayer::open(const QString& fileName)
{
    close();
    std::unique_ptr<TMidiRender> render;
    qint64 length = 0;
    if (isMidiSound(fileName)) {
        render = std::make_unique<TMidiRender>(fileName);
        length = render->lengthMs();
    } else {
        length = measureWav(fileName);
    }

    ensurePlayer();
    m_midi = std::move(render);
    if (m_midi)
        m_player->setSourceDevice(m_midi.get(), QUrl(QStringLiteral("midi.wav")));
    else
        m_player->setSource(QUrl::fromLocalFile(fileName));
    m_fileName = fileName;
    m_length = length;
    m_error.clear();
    m_atEnd = false;
    m_state = State::Stopped;
}

void TAudioPlayer::close()
{
    if (m_state == State::Closed)
        return;
    m_state = State::Closed;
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

void TAudioPlayer::play()
{
    if (m_state == State::Closed)
        throw TError(QStringLiteral("No audio file is open"));
    if (m_state == State::Playing)
        return;
    if (m_atEnd) {
        m_atEnd = false;
        m_player->setPosition(0);
    }
    m_error.clear();
    m_state = State::Playing;
    m_player->play();
}

void TAudioPlayer::pause()
{
    if (m_state == State::Closed)
        throw TError(QStringLiteral("No audio file is open"));
    if (m_state != State::Playing)
        return;
    m_state = State::Paused;
    m_player->pause();
}

void TAudioPlayer::stop()
{
    if (m_state == State::Closed)
        return;
    m_state = State::Stopped;
    m_atEnd = false;
    m_player->stop();
}

qint64 TAudioPlayer::position() const
{
    if (m_state == State::Closed)
        return 0;
    if (m_atEnd)
        return m_length;
    if (m_state == State::Stopped)
        return 0;
    return qBound<qint64>(0, m_player->position(), m_length);
}

} // namespace tlm
