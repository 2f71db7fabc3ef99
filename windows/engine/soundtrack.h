#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tlm::win {

// The design's sound: the tracks in order, each followed by its silence,
// then again from the first. WAV tracks play from memory (PlaySound), MIDI
// tracks through the MCI sequencer from a file; a track that cannot be
// played is skipped, and when none can, the sound stops.
class TSoundtrack {
public:
    struct TTrack {
        std::string bytes;
        std::wstring midiPath; // set for a MIDI track, written to a temporary file
        int silenceSeconds = 0;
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

private:
    void play();
    void ended();

    std::vector<TTrack> m_tracks;
    std::vector<bool> m_failed;
    HWND m_window = nullptr;
    size_t m_current = 0;
    bool m_running = false;
    bool m_midiOpen = false;
    // When the current WAV ends, or the silence after a track ends.
    DWORD m_until = 0;
    bool m_waiting = false; // in a track's silence
    bool m_playingWav = false;
};

// Whether bytes are a standard MIDI file, and a WAV file's length.
bool isMidi(const std::string& bytes);
// Milliseconds of sound in a RIFF WAVE file; -1 when the header cannot say.
long long wavDurationMs(const std::string& bytes);

} // namespace tlm::win
