#pragma once

#include <windows.h>

#include <vfw.h>

#include "windows/engine/videoclip.h"

#include <string>

namespace tlm::win {

// A video clip played through the system's AVI support (Video for Windows)
// from a file: the frame due at a moment, the clip looping.
class TAviClip final : public TVideoClip {
public:
    TAviClip();
    ~TAviClip() override;
    TAviClip(const TAviClip&) = delete;
    TAviClip& operator=(const TAviClip&) = delete;

    // False with `error` when the file has no video stream the system decodes.
    bool open(const std::wstring& path, std::wstring* error);
    long long lengthMs() const override { return m_lengthMs; }
    // The packed DIB of the frame shown `ms` after the start (looping), owned
    // by the decoder until the next call; null when it cannot be decoded.
    const BITMAPINFOHEADER* frameAt(long long ms) override;
    // The clip's frame number due `ms` after the start; -1 without frames.
    long sampleAt(long long ms) const override;
    // When the frame after the one due `ms` after the start is due; -1
    // without frames.
    long long nextFrameMs(long long ms) const override;

private:
    void close();

    PAVIFILE m_file = nullptr;
    PAVISTREAM m_stream = nullptr;
    PGETFRAME m_frames = nullptr;
    long m_first = 0;
    long m_samples = 0;
    long long m_lengthMs = 0;
};

} // namespace tlm::win
