#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace tlm::win {

class TTempFolder;

// A video clip played from a container's entry: the frame due at a moment,
// the clip looping, on one clock for every kind of clip.
class TVideoClip {
public:
    virtual ~TVideoClip() = default;
    virtual long long lengthMs() const = 0;
    // The packed DIB of the frame shown `ms` after the start (looping), owned
    // by the clip until the next call; null when it cannot be decoded.
    virtual const BITMAPINFOHEADER* frameAt(long long ms) = 0;
    // The clip's frame number due `ms` after the start; -1 without frames.
    virtual long sampleAt(long long ms) const = 0;
    // When the frame after the one due `ms` after the start is due; -1
    // without frames.
    virtual long long nextFrameMs(long long ms) const = 0;
};

// The clip in `bytes`: an MP4 (H.264) through Media Foundation, anything
// else through Video for Windows as an AVI file written into `scratch`.
// Null with `error` when the system cannot play it.
std::unique_ptr<TVideoClip> openVideoClip(const std::string& bytes, TTempFolder& scratch,
                                          std::wstring* error);

} // namespace tlm::win
