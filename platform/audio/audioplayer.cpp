#include "platform/audio/audioplayer.h"

#include "platform/audio/midirender.h"
#include "platform/audio/wavinfo.h"
#include "platform/errors.h"
#include "platform/mediamodule/mediamodule.h"
#include "platform/mediamodule/soundmodule.h"

namespace tlm {

namespace {

// The whole piece rendered as a WAV file in memory.
QByteArray renderMidi(const QString& fileName)
{
    TMidiRender render(fileName);
    QByteArray wav = render.readAll();
    if (qint64(wav.size()) != render.size())
        throw TError(QStringLiteral("%1: the MIDI file cannot be synthesised").arg(fileName));
    return wav;
}

} // namespace

qint64 measureSound(const QString& fileName)
{
    if (isMidiSound(fileName))
        return TMidiRender(fileName).lengthMs();
    return measureSampledSound(fileName);
}

TAudioPlayer::TAudioPlayer(QObject* parent)
    : QObject(parent)
{
}

TAudioPlayer::~TAudioPlayer()
{
    close();
}

void TAudioPlayer::open(const QString& fileName)
{
    close();
    // Checked and measured now; the sound output is prepared by the first
    // play(), so that opening a design touches neither GStreamer nor the
    // sound device.
    m_length = measureSound(fileName);
    m_fileName = fileName;
    m_error.clear();
    m_atEnd = false;
    m_prepared = false;
    m_state = State::Stopped;
}

void TAudioPlayer::prepare()
{
    if (m_prepared)
        return;
    // A MIDI file is played as the WAV its synthesis makes, in memory.
    QString path;
    QByteArray bytes;
    if (isMidiSound(m_fileName))
        bytes = renderMidi(m_fileName);
    else
        path = m_fileName;
    if (!m_player) {
        m_player = soundModule().createPlayer();
        m_player->setCompletedHandler([this] { finish(); });
    }
    try {
        // Prerolls before it returns, so no later state change meets the
        // decoder still adding its pads.
        m_player->open(path, bytes);
    } catch (const TError& e) {
        if (path.isEmpty())
            throw TError(QStringLiteral("%1: %2").arg(m_fileName, e.message()));
        throw;
    }
    m_prepared = true;
}

void TAudioPlayer::close()
{
    if (m_player)
        m_player->close();
    m_prepared = false;
    m_state = State::Closed;
    m_fileName.clear();
    m_length = 0;
    m_atEnd = false;
}

void TAudioPlayer::finish()
{
    if (m_state != State::Playing)
        return;
    m_error = m_player->errorString();
    m_atEnd = true;
    m_state = State::Stopped;
    Q_EMIT completed();
}

bool TAudioPlayer::isOpen() const
{
    return m_state != State::Closed;
}

QString TAudioPlayer::fileName() const
{
    return m_fileName;
}

TAudioPlayer::State TAudioPlayer::state() const
{
    return m_state;
}

void TAudioPlayer::play()
{
    if (m_state == State::Closed)
        throw TError(QStringLiteral("No audio file is open"));
    if (m_state == State::Playing)
        return;
    prepare();
    // After the end the player stands rewound; play() starts over.
    m_atEnd = false;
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
    if (m_prepared)
        m_player->stop();
}

qint64 TAudioPlayer::length() const
{
    return m_length;
}

qint64 TAudioPlayer::position() const
{
    if (m_state == State::Closed)
        return 0;
    if (m_atEnd)
        return m_length;
    if (m_state == State::Stopped)
        return 0;
    return qBound<qint64>(0, m_player->positionMs(), m_length);
}

QString TAudioPlayer::errorString() const
{
    return m_error;
}

} // namespace tlm
