#pragma once

#include <cstring>

// The video clips each target system plays with nothing installed beyond
// its baseline: on Linux GStreamer's base and good plugins, on Windows 10
// and 11 Media Foundation (and Video for Windows for AVI files). A clip the
// target plays is stored as its own bytes; any other is converted for it at
// build time. Plain C++, so that both engines' builds include it.
namespace tlm::clip {

enum class Container { Unknown, Avi, Matroska, WebM, Ogg, QuickTime, MpegTs };
enum class Codec { Unknown, Raw, Mjpeg, Vp8, Vp9, Theora, H264, Hevc, Av1, Mpeg4Part2 };
enum class System { Linux, Windows };

// How many leading bytes containerOf() looks at.
inline constexpr long long kSniffBytes = 64;

// The largest frame a conversion makes unless the design shows the clip
// larger (then its shown size is the limit).
inline constexpr int kConvertedWidth = 1920;
inline constexpr int kConvertedHeight = 1080;

struct ClipFacts {
    Container container = Container::Unknown;
    Codec codec = Codec::Unknown;
    int width = 0;
    int height = 0;
    // Degrees clockwise the clip's orientation tag asks for: 0, 90, 180 or
    // 270. The engines show frames as stored, so a turned clip is converted.
    int rotation = 0;
    // Whether it holds a sound track too (never played: the design's sounds
    // come from its playlist).
    bool soundTrack = false;
};

// An AVI file is always stored as it is: every design of earlier versions
// builds byte for byte as before, and both engines play AVI as they did
// (Video for Windows on Windows, whatever plugins the machine has on Linux).
inline bool decodes(System system, const ClipFacts& clip)
{
    if (clip.container == Container::Avi)
        return true;
    if (clip.rotation != 0)
        return false;
    if (system == System::Windows) {
        // Media Foundation's MPEG-4 source and its H.264 decoder.
        return clip.container == Container::QuickTime && clip.codec == Codec::H264;
    }
    switch (clip.container) {
    case Container::Matroska:
    case Container::WebM:
    case Container::Ogg:
    case Container::QuickTime: // qtdemux is one of the good plugins
        break;
    default:
        return false;
    }
    switch (clip.codec) {
    case Codec::Raw:
    case Codec::Mjpeg:
    case Codec::Vp8:
    case Codec::Vp9:
    case Codec::Theora:
        return true;
    default:
        return false;
    }
}

// What a clip the system does not play becomes.
inline Container conversionContainer(System system)
{
    return system == System::Linux ? Container::WebM : Container::QuickTime;
}
inline Codec conversionCodec(System system)
{
    return system == System::Linux ? Codec::Vp9 : Codec::H264;
}
inline const char* conversionSuffix(System system)
{
    return system == System::Linux ? "webm" : "mp4";
}

struct FrameSize {
    int width = 0;
    int height = 0;
};

// The frame size of a converted clip: the source's (turned as shown) scaled
// down, keeping its shape, to fit the larger of 1920 x 1080 and the size
// the design shows it at; never enlarged. Both sides are even, as 4:2:0
// encoders need.
inline FrameSize convertedSize(int width, int height, int rotation, int shownWidth, int shownHeight)
{
    if (rotation == 90 || rotation == 270) {
        const int t = width;
        width = height;
        height = t;
    }
    if (width <= 0 || height <= 0)
        return {};
    const long long boxW = shownWidth > kConvertedWidth ? shownWidth : kConvertedWidth;
    const long long boxH = shownHeight > kConvertedHeight ? shownHeight : kConvertedHeight;
    long long w = width;
    long long h = height;
    if (w > boxW || h > boxH) {
        if (w * boxH >= h * boxW) {
            h = (h * boxW * 2 + w) / (w * 2);
            w = boxW;
        } else {
            w = (w * boxH * 2 + h) / (h * 2);
            h = boxH;
        }
    }
    w &= ~1LL;
    h &= ~1LL;
    return {int(w < 2 ? 2 : w), int(h < 2 ? 2 : h)};
}

namespace detail {
inline bool at(const unsigned char* head, long long size, long long offset, const char* text)
{
    const long long n = static_cast<long long>(std::strlen(text));
    return offset + n <= size && std::memcmp(head + offset, text, static_cast<size_t>(n)) == 0;
}
} // namespace detail

// The container a file's first bytes announce; its name plays no part.
// Matroska and WebM share a header and are told apart by its doc type.
inline Container containerOf(const unsigned char* head, long long size)
{
    using detail::at;
    if (at(head, size, 0, "RIFF") && at(head, size, 8, "AVI "))
        return Container::Avi;
    if (size >= 4 && head[0] == 0x1a && head[1] == 0x45 && head[2] == 0xdf && head[3] == 0xa3) {
        for (long long i = 4; i + 4 <= size; ++i)
            if (at(head, size, i, "webm"))
                return Container::WebM;
        return Container::Matroska;
    }
    if (at(head, size, 0, "OggS"))
        return Container::Ogg;
    if (at(head, size, 4, "ftyp") || at(head, size, 4, "moov") || at(head, size, 4, "mdat") ||
        at(head, size, 4, "wide") || at(head, size, 4, "free"))
        return Container::QuickTime;
    // Transport stream packets of 188 bytes, each led by 0x47.
    if (size > 188 && head[0] == 0x47 && head[188] == 0x47)
        return Container::MpegTs;
    return Container::Unknown;
}

inline const char* containerName(Container container)
{
    switch (container) {
    case Container::Avi:
        return "AVI";
    case Container::Matroska:
        return "Matroska";
    case Container::WebM:
        return "WebM";
    case Container::Ogg:
        return "Ogg";
    case Container::QuickTime:
        return "MP4";
    case Container::MpegTs:
        return "MPEG-TS";
    case Container::Unknown:
        break;
    }
    return "unknown";
}

inline const char* codecName(Codec codec)
{
    switch (codec) {
    case Codec::Raw:
        return "raw video";
    case Codec::Mjpeg:
        return "Motion JPEG";
    case Codec::Vp8:
        return "VP8";
    case Codec::Vp9:
        return "VP9";
    case Codec::Theora:
        return "Theora";
    case Codec::H264:
        return "H.264";
    case Codec::Hevc:
        return "HEVC";
    case Codec::Av1:
        return "AV1";
    case Codec::Mpeg4Part2:
        return "MPEG-4 Part 2";
    case Codec::Unknown:
        break;
    }
    return "unknown";
}

} // namespace tlm::clip
