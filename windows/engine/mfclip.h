#pragma once

#include "windows/engine/comptr.h"
#include "windows/engine/mediafoundation.h"
#include "windows/engine/videoclip.h"

#include <string>
#include <vector>

namespace tlm::win {

// An MP4 clip (H.264) played through Media Foundation's source reader,
// which decodes it and converts its frames to 32-bit RGB, from the
// container's bytes in memory: the frame due at a moment, the clip looping,
// on the same clock as the AVI clips. Media Foundation is loaded, not
// linked, so that Windows editions without it still run the screensaver.
class TMfClip final : public TVideoClip {
public:
    TMfClip() = default;
    ~TMfClip() override = default;
    TMfClip(const TMfClip&) = delete;
    TMfClip& operator=(const TMfClip&) = delete;

    // False with `error` when the system has no Media Foundation, no decoder
    // for the clip, or the clip is damaged.
    bool open(const std::string& bytes, std::wstring* error);
    long long lengthMs() const override { return m_lengthMs; }
    const BITMAPINFOHEADER* frameAt(long long ms) override;
    long sampleAt(long long ms) const override;
    long long nextFrameMs(long long ms) const override;

private:
    // Reads the next frame into the picture; false at the end or on a failure.
    bool readFrame();
    bool rewind();
    void convertNv12(const unsigned char* data, size_t length, size_t pitch,
                     unsigned char* out) const;
    long frameOfTime(long long hundredNs) const;

    TMediaFoundation m_mf;
    // Declared after m_mf: it goes before Media Foundation shuts down.
    TComPtr<IMFSourceReader> m_reader;
    long long m_lengthMs = 0;
    unsigned m_rateNum = 0;
    unsigned m_rateDen = 1;
    int m_width = 0;
    int m_height = 0;
    int m_frameHeight = 0; // of the decoded frame, before the crop
    int m_stride = 0;      // negative: the rows run bottom-up
    bool m_nv12 = false;   // the decoder's frames, converted here
    int m_cropX = 0;
    int m_cropY = 0;
    long m_frame = -1; // the frame in m_picture
    bool m_ended = false;
    std::vector<unsigned char> m_picture; // header and pixels of a packed DIB
};

} // namespace tlm::win
