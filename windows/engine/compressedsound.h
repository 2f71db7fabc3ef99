#pragma once

#include <string>

namespace tlm::win {

// Whether bytes are a RIFF WAVE file, which the system plays as it is.
bool isWave(const std::string& bytes);

class TMediaFoundation;

// Decodes a compressed sound file (MP3, AAC in MP4/M4A or ADTS) through
// Media Foundation into a PCM WAV file image in `wav`. False with `error`
// when it cannot; `missingDecoder` then says whether the system lacks a
// decoder for the format (and the bytes may be fine).
bool decodeToWave(const TMediaFoundation& mf, const std::string& bytes, std::string* wav,
                  std::string* error, bool* missingDecoder);

// Media Foundation for the run, loaded at the first compressed track and
// shut down with this object. Loaded, not linked: Windows editions without
// it (the N editions) still run the screensaver, only without those tracks.
class TMediaFoundation {
public:
    TMediaFoundation() = default;
    ~TMediaFoundation();
    TMediaFoundation(const TMediaFoundation&) = delete;
    TMediaFoundation& operator=(const TMediaFoundation&) = delete;
    // False with `error` when the system has no Media Foundation.
    bool start(std::string* error);

    struct TCalls;
    const TCalls& calls() const { return *m_calls; }

private:
    void* m_plat = nullptr;
    void* m_readWrite = nullptr;
    TCalls* m_calls = nullptr;
    bool m_started = false;
};

} // namespace tlm::win
