#include "windows/engine/soundtrack.h"

#include "windows/common/console.h"

#include "scenecore/playlist.h"
#include "scenecore/soundkind.h"

#include <mmsystem.h>

namespace tlm::win {

namespace {

constexpr const wchar_t* kAlias = L"tessaloom_midi";

} // namespace

TSoundtrack::TSoundtrack(std::vector<TTrack> tracks)
    : m_tracks(std::move(tracks))
    , m_failed(m_tracks.size(), false)
    , m_starts(m_tracks.size(), 0)
    , m_decodedMs(m_tracks.size(), -1)
{
}

TSoundtrack::~TSoundtrack()
{
    stop();
}

void TSoundtrack::start(HWND window)
{
    m_window = window;
    if (m_tracks.empty())
        return;
    m_running = true;
    m_current = 0;
    play();
}

void TSoundtrack::play()
{
    for (size_t tried = 0; tried < m_tracks.size(); ++tried) {
        if (!m_failed[m_current]) {
            const TTrack& t = m_tracks[m_current];
            if (!t.midiPath.empty()) {
                const std::wstring open =
                    L"open \"" + t.midiPath + L"\" type sequencer alias " + kAlias;
                if (mciSendStringW(open.c_str(), nullptr, 0, nullptr) == 0) {
                    m_midiOpen = true;
                    const std::wstring play = std::wstring(L"play ") + kAlias + L" notify";
                    if (mciSendStringW(play.c_str(), nullptr, 0, m_window) == 0) {
                        ++m_starts[m_current];
                        m_waiting = false;
                        m_playingWav = false;
                        return;
                    }
                    mciSendStringW((std::wstring(L"close ") + kAlias).c_str(), nullptr, 0, nullptr);
                    m_midiOpen = false;
                }
            } else {
                const std::string* wav = playable();
                if (!wav && m_decode)
                    return; // decoding; tick() plays it when done
                const long long ms = wav ? scene::wavDurationMs(wav->data(), wav->size()) : -1;
                if (ms >= 0 && PlaySoundW(reinterpret_cast<LPCWSTR>(wav->data()), nullptr,
                                          SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
                    ++m_starts[m_current];
                    m_playingWav = true;
                    m_waiting = false;
                    m_until = GetTickCount() + DWORD(ms);
                    return;
                }
            }
            m_failed[m_current] = true;
        }
        m_current = (m_current + 1) % m_tracks.size();
    }
    m_running = false; // none can be played
}

const std::string* TSoundtrack::playable()
{
    const TTrack& t = m_tracks[m_current];
    if (scene::isWave(t.bytes.data(), t.bytes.size()))
        return &t.bytes;
    if (m_decodedTrack == m_current)
        return &m_decoded;
    std::string error;
    if (!m_mediaFoundation.start(&error)) {
        writeError(L"tessaloom-engine: sound file " + std::to_wstring(m_tracks[m_current].number) +
                   L" cannot be played: " + fromLatin1(error));
        return nullptr;
    }
    m_decode = std::make_unique<TBackgroundDecode>(m_mediaFoundation, t.bytes);
    return nullptr;
}

void TSoundtrack::decodeFinished()
{
    // The last track may still play from the decoded bytes it replaces.
    PlaySoundW(nullptr, nullptr, 0);
    std::string error;
    const bool ok = m_decode->result(&m_decoded, &error);
    m_decode.reset();
    if (ok) {
        m_decodedTrack = m_current;
        m_decodedMs[m_current] = scene::wavDurationMs(m_decoded.data(), m_decoded.size());
    } else {
        m_decoded.clear();
        m_decodedTrack = size_t(-1);
        m_failed[m_current] = true;
        writeError(L"tessaloom-engine: sound file " + std::to_wstring(m_tracks[m_current].number) +
                   L" cannot be played: " + fromLatin1(error));
        m_current = (m_current + 1) % m_tracks.size();
    }
    play();
}

std::vector<std::wstring> TSoundtrack::report() const
{
    std::vector<std::wstring> lines;
    for (size_t j = 0; j < m_tracks.size(); ++j) {
        std::wstring line = L"track " + std::to_wstring(m_tracks[j].number);
        if (m_starts[j] > 0 || !m_failed[j])
            line += L" started " + std::to_wstring(m_starts[j]);
        else
            line += L" cannot be played";
        if (m_decodedMs[j] >= 0)
            line += L", decoded " + std::to_wstring(m_decodedMs[j]) + L" ms";
        lines.push_back(line);
    }
    return lines;
}

void TSoundtrack::ended()
{
    if (m_midiOpen) {
        mciSendStringW((std::wstring(L"close ") + kAlias).c_str(), nullptr, 0, nullptr);
        m_midiOpen = false;
    }
    m_playingWav = false;
    m_waiting = true;
    m_until = GetTickCount() + DWORD(scene::trackPauseMs(m_tracks[m_current].silenceSeconds));
}

void TSoundtrack::tick()
{
    if (!m_running)
        return;
    if (m_decode) {
        if (m_decode->finished())
            decodeFinished();
        return;
    }
    const bool due = LONG(GetTickCount() - m_until) >= 0;
    if (m_playingWav && due) {
        ended();
    } else if (m_waiting && due) {
        m_current = (m_current + 1) % m_tracks.size();
        play();
    }
}

void TSoundtrack::notified()
{
    // A notice that comes when no sequencer is open, such as after stop(), must not start a
    // silence.
    if (m_running && m_midiOpen)
        ended();
}

void TSoundtrack::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_decode.reset();
    PlaySoundW(nullptr, nullptr, 0);
    m_decoded.clear();
    m_decodedTrack = size_t(-1);
    if (m_midiOpen) {
        mciSendStringW((std::wstring(L"close ") + kAlias).c_str(), nullptr, 0, nullptr);
        m_midiOpen = false;
    }
}

} // namespace tlm::win
