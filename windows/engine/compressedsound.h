#pragma once

#include "windows/engine/mediafoundation.h"

#include <atomic>
#include <string>

namespace tlm::win {

// Decodes a compressed sound file (MP3, AAC in MP4/M4A or ADTS) through
// Media Foundation into a PCM WAV file image in `wav`. False with `error`
// when it cannot; `missingDecoder` then says whether the system lacks a
// decoder for the format (and the bytes may be fine).
// A decode stops early, failing, once `cancel` is set.
bool decodeToWave(const TMediaFoundation& mf, const std::string& bytes, std::string* wav,
                  std::string* error, bool* missingDecoder,
                  const std::atomic<bool>* cancel = nullptr);

// One track decoded on a thread of its own, so that the frames go on while
// a long track is decoded. Going, it stops the decode and waits for it.
class TBackgroundDecode {
public:
    TBackgroundDecode(const TMediaFoundation& mf, const std::string& bytes);
    ~TBackgroundDecode();
    TBackgroundDecode(const TBackgroundDecode&) = delete;
    TBackgroundDecode& operator=(const TBackgroundDecode&) = delete;

    bool finished() const;
    // Once finished: the WAV file image, or false with `error`.
    bool result(std::string* wav, std::string* error);

private:
    static unsigned long __stdcall run(void* self);

    const TMediaFoundation& m_mf;
    const std::string& m_bytes;
    std::atomic<bool> m_cancel{false};
    void* m_thread = nullptr;
    bool m_ok = false;
    std::string m_wav;
    std::string m_error;
};

} // namespace tlm::win
