#pragma once

// The keys of a design list's lines, named once for the design list's
// reader and writer and for the engines, which read the same lines from a
// container's design block. A picture's or track's key is its stem followed
// by the place in decimal, from 0 ("BgFileName0", "AudioFile3"). Keys are
// compared ignoring case. The lines a container adds to its design block
// are in containerkeys.h.
namespace tlm::designlist {

// What a line holds: "true" or "false" (only "true" counts), an integer,
// or text.
enum class TLineKind { Flag, Integer, Text };

// A line's key, or the stem of a picture's or track's, and what it holds.
// It stands for its name wherever a key's text is wanted.
struct TLineKey {
    const char* name;
    TLineKind kind;
    constexpr operator const char*() const { return name; }
};

// Screensaver type. Every list starts with the NoneScr line.
inline constexpr TLineKey kNoneScr{"NoneScr", TLineKind::Flag};
inline constexpr TLineKey kVideoScr{"VideoScr", TLineKind::Flag};
inline constexpr TLineKey kImageScr{"ImageScr", TLineKind::Flag};

// Video.
inline constexpr TLineKey kVideoPosX{"VideoPosX", TLineKind::Integer};
inline constexpr TLineKey kVideoPosY{"VideoPosY", TLineKind::Integer};
inline constexpr TLineKey kHSize{"HSize", TLineKind::Integer};
inline constexpr TLineKey kVSize{"VSize", TLineKind::Integer};
inline constexpr TLineKey kPos{"Pos", TLineKind::Integer};
inline constexpr TLineKey kVideoFile{"VideoFile", TLineKind::Text};

// Logo and mask.
inline constexpr TLineKey kImageWidth{"ImageWidth", TLineKind::Integer};
inline constexpr TLineKey kImageHeight{"ImageHeight", TLineKind::Integer};
inline constexpr TLineKey kImageFile{"ImageFile", TLineKind::Text};
inline constexpr TLineKey kMaskLoaded{"MaskLoaded", TLineKind::Flag};
inline constexpr TLineKey kMaskFile{"MaskFile", TLineKind::Text};

// Backgrounds: the list's flag and count, then per picture; only a scaled
// picture has the scale line ("Fit" or "Fill", see picturescale.h).
inline constexpr TLineKey kBgEnabled{"BgEnabled", TLineKind::Flag};
inline constexpr TLineKey kBgImgCount{"BgImgCount", TLineKind::Integer};
inline constexpr TLineKey kBgImgSpeedStem{"BgImgSpeed", TLineKind::Integer};
inline constexpr TLineKey kBgImgTrnTimeStem{"BgImgTrnTime", TLineKind::Integer};
inline constexpr TLineKey kBgTranstypeStem{"BgTranstype", TLineKind::Integer};
inline constexpr TLineKey kBgPosXStem{"BgPosX", TLineKind::Integer};
inline constexpr TLineKey kBgPosYStem{"BgPosY", TLineKind::Integer};
inline constexpr TLineKey kBgFileNameStem{"BgFileName", TLineKind::Text};
inline constexpr TLineKey kBgTiledStem{"BgTiled", TLineKind::Flag};
inline constexpr TLineKey kBgMovedStem{"BgMoved", TLineKind::Flag};
inline constexpr TLineKey kBgHVStem{"BgHV", TLineKind::Flag};
inline constexpr TLineKey kBgScaleStem{"BgScale", TLineKind::Text};

// Logo effect.
inline constexpr TLineKey kEffect{"Effect", TLineKind::Integer};
inline constexpr TLineKey kSpeedFg{"SpeedFg", TLineKind::Integer};
inline constexpr TLineKey kHStepFg{"HStepFg", TLineKind::Integer};
inline constexpr TLineKey kVStepFg{"VStepFg", TLineKind::Integer};
inline constexpr TLineKey kDiaMeterX{"DiaMeterX", TLineKind::Integer};
inline constexpr TLineKey kDiaMeterY{"DiaMeterY", TLineKind::Integer};
inline constexpr TLineKey kCircleCenterNo{"CircleCenterNo", TLineKind::Integer};
inline constexpr TLineKey kCircleCenterEnabled{"CircleCenterEnabled", TLineKind::Flag};
inline constexpr TLineKey kElipseEnabled{"ElipseEnabled", TLineKind::Flag};

// Playlist: the list's flag and count, then per track its path and the
// pause after it in seconds.
inline constexpr TLineKey kAudioEnabled{"AudioEnabled", TLineKind::Flag};
inline constexpr TLineKey kAudioNo{"AudioNo", TLineKind::Integer};
inline constexpr TLineKey kAudioFileStem{"AudioFile", TLineKind::Text};
inline constexpr TLineKey kTimeBetweenTracksStem{"TimeBetweenTracks", TLineKind::Integer};

// The flags a container's design block must hold besides NoneScr: without
// one of them the container is damaged.
inline constexpr TLineKey kRequiredFlags[] = {kVideoScr,  kImageScr,     kMaskLoaded,
                                              kBgEnabled, kAudioEnabled, kElipseEnabled};

} // namespace tlm::designlist
