#include "engine/soundtrack.h"

#include "media/audiooutput.h"
#include "media/soundplayer.h"
#include "platform/errors.h"
#include "scenecore/playlist.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tlm::engine {

TSoundtrack::TSoundtrack(std::vector<TTrack> tracks, QObject* parent)
    : QObject(parent)
    , m_tracks(std::move(tracks))
    , m_failed(m_tracks.size(), false)
    , m_player(new TSoundPlayer(this))
{
    m_silence.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the silence is never shorter.
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        m_current = (m_current + 1) % int(m_tracks.size());
        playCurrent();
    });
    connect(m_player, &TSoundPlayer::completed, this, &TSoundtrack::onCompleted);
}

TSoundtrack::~TSoundtrack() = default;

void TSoundtrack::say(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n",
                 qPrintable(saverName.isEmpty() ? QStringLiteral("tessaloom-engine") : saverName),
                 qPrintable(message));
}

void TSoundtrack::sayCannotPlay(int index, const QString& why)
{
    const QString name = m_tracks[size_t(index)].name;
    say(QStringLiteral("sound file %1%2 cannot be played: %3")
            .arg(index + 1)
            .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name), why));
}

void TSoundtrack::start()
{
    if (m_tracks.empty())
        return;
    // No sound output: said once, and the saver runs silent.
    QString problem;
    if (audioSinkName(&problem).isEmpty()) {
        say(problem);
        return;
    }
    m_running = true;
    m_current = 0;
    playCurrent();
}

void TSoundtrack::stop()
{
    m_running = false;
    m_silence.stop();
    m_player->stop();
}

void TSoundtrack::playCurrent()
{
    // Skip the tracks that cannot be played; stop when none is left.
    for (size_t tried = 0; tried < m_tracks.size(); ++tried) {
        if (!m_running)
            return;
        const size_t i = size_t(m_current);
        if (!m_failed[i]) {
            try {
                const TTrack& t = m_tracks[i];
                m_player->open(TMediaSource{t.path, t.offset, t.length, t.bytes});
                m_player->play();
                Q_EMIT trackStarted(m_current);
                return;
            } catch (const TError& e) {
                m_failed[i] = true;
                sayCannotPlay(m_current, e.message());
            }
        }
        m_current = (m_current + 1) % int(m_tracks.size());
    }
    m_running = false;
}

void TSoundtrack::onCompleted()
{
    if (!m_running)
        return;
    if (!m_player->errorString().isEmpty() && !m_failed[size_t(m_current)]) {
        m_failed[size_t(m_current)] = true;
        sayCannotPlay(m_current, m_player->errorString());
    }
    Q_EMIT trackEnded(m_current);
    m_silence.start(
        std::chrono::milliseconds(scene::trackPauseMs(m_tracks[size_t(m_current)].silenceSeconds)));
}

} // namespace tlm::engine
