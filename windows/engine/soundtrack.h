#pragma once

#include "windows/engine/compressedsound.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace tlm::win {

// The design's sound: the tracks in order, each followed by its silence,
// then again from the first. WAV tracks play from memory (PlaySound), MP3
// and AAC tracks too once Media Foundation has decoded them to PCM, MIDI
// tracks through the MCI sequencer from a file; a track that cannot be
// played is skipped (a compressed one with a message), and when none can,
// the sound stops.
class TSoundtrack {
public:
    struct TTrack {
        std::string bytes;
        std::wstring midiPath; // set for a MIDI track, written to a temporary file
        int silenceSeconds = 0;
        size_t number = 0; // its place in the design's list, for messages
    };

    explicit TSoundtrack(std::vector<TTrack> tracks);
    ~TSoundtrack();
    TSoundtrack(const TSoundtrack&) = delete;
    TSoundtrack& operator=(const TSoundtrack&) = delete;

    // `window` receives MM_MCINOTIFY for MIDI tracks; call tick() from its
    // timer and notified() when the sequencer reports an end.
    void start(HWND window);
    void tick();
    void notified();
    void stop();
    // What became of each track so far, a line each: how often it started,
    // how long it lasted when decoded, or that it cannot be played.
    std::vector<std::wstring> report() const;

private:
    void play();
    void ended();
    // The WAV file image the current track plays from; null for a
    // compressed track not decoded yet (its decode then starts, or, when
    // Media Foundation is missing, the track fails with a message).
    const std::string* playable();
    void decodeFinished();

    std::vector<TTrack> m_tracks;
    std::vector<bool> m_failed;
    std::vector<int> m_starts;
    std::vector<long long> m_decodedMs;
    // The last compressed track decoded, which PlaySound plays from, and
    // the decode going on.
    std::string m_decoded;
    size_t m_decodedTrack = size_t(-1);
    TMediaFoundation m_mediaFoundation;
    std::unique_ptr<TBackgroundDecode> m_decode;
    HWND m_window = nullptr;
    size_t m_current = 0;
    bool m_running = false;
    bool m_midiOpen = false;
    // When the current WAV ends, or the silence after a track ends.
    DWORD m_until = 0;
    bool m_waiting = false; // in a track's silence
    bool m_playingWav = false;
};

} // namespace tlm::win
