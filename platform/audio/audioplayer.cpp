#include "platform/audio/audioplayer.h"

#include "platform/audio/midirender.h"
#include "platform/audio/wavinfo.h"
#include "platform/errors.h"
#include "platform/mediamodule/mediamodule.h"

namespace tlm {

qint64 measureSound(const QString& fileName)
{
    if (isMidiSound(fileName))
        return TMidiRender(fileName).lengthMs();
    return measureWav(fileName);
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
    if (!m_backend) {
        m_backend = mediaModule().createSoundPlayer();
        m_backend->setOnCompleted([this] { Q_EMIT completed(); });
    }
    m_backend->open(fileName);
}

void TAudioPlayer::close()
{
    if (m_backend)
        m_backend->close();
}

bool TAudioPlayer::isOpen() const
{
    return state() != State::Closed;
}

QString TAudioPlayer::fileName() const
{
    return m_backend ? m_backend->fileName() : QString();
}

TAudioPlayer::State TAudioPlayer::state() const
{
    return m_backend ? m_backend->state() : State::Closed;
}

void TAudioPlayer::play()
{
    if (!m_backend)
        throw TError(QStringLiteral("No audio file is open"));
    m_backend->play();
}

void TAudioPlayer::pause()
{
    if (!m_backend)
        throw TError(QStringLiteral("No audio file is open"));
    m_backend->pause();
}

void TAudioPlayer::stop()
{
    if (m_backend)
        m_backend->stop();
}

qint64 TAudioPlayer::length() const
{
    return m_backend ? m_backend->length() : 0;
}

qint64 TAudioPlayer::position() const
{
    return m_backend ? m_backend->position() : 0;
}

QString TAudioPlayer::errorString() const
{
    return m_backend ? m_backend->errorString() : QString();
}

} // namespace tlm
