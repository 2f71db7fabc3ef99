#pragma once

// The keys of a design list's lines, named once for the design list's
// reader and writer and for the engines, which read the same lines from a
// container's design block. A picture's or track's key is its stem followed
// by the place in decimal, from 0 ("BgFileName0", "AudioFile3"). Keys are
// compared ignoring case. The lines a container adds to its design block
// are in containerkeys.h.
namespace tlm::designlist {

// Screensaver type: "true" or "false" each, and only "true" counts. Every
// list starts with the NoneScr line.
inline constexpr const char kNoneScr[] = "NoneScr";
inline constexpr const char kVideoScr[] = "VideoScr";
inline constexpr const char kImageScr[] = "ImageScr";

// Video: integers and its file's path.
inline constexpr const char kVideoPosX[] = "VideoPosX";
inline constexpr const char kVideoPosY[] = "VideoPosY";
inline constexpr const char kHSize[] = "HSize";
inline constexpr const char kVSize[] = "VSize";
inline constexpr const char kPos[] = "Pos";
inline constexpr const char kVideoFile[] = "VideoFile";

// Logo and mask: integers, paths and the mask's flag.
inline constexpr const char kImageWidth[] = "ImageWidth";
inline constexpr const char kImageHeight[] = "ImageHeight";
inline constexpr const char kImageFile[] = "ImageFile";
inline constexpr const char kMaskLoaded[] = "MaskLoaded";
inline constexpr const char kMaskFile[] = "MaskFile";

// Backgrounds: the list's flag and count, then per picture integers, its
// path, three flags and, only for a scaled picture, its scale ("Fit" or
// "Fill", see picturescale.h).
inline constexpr const char kBgEnabled[] = "BgEnabled";
inline constexpr const char kBgImgCount[] = "BgImgCount";
inline constexpr const char kBgImgSpeedStem[] = "BgImgSpeed";
inline constexpr const char kBgImgTrnTimeStem[] = "BgImgTrnTime";
inline constexpr const char kBgTranstypeStem[] = "BgTranstype";
inline constexpr const char kBgPosXStem[] = "BgPosX";
inline constexpr const char kBgPosYStem[] = "BgPosY";
inline constexpr const char kBgFileNameStem[] = "BgFileName";
inline constexpr const char kBgTiledStem[] = "BgTiled";
inline constexpr const char kBgMovedStem[] = "BgMoved";
inline constexpr const char kBgHVStem[] = "BgHV";
inline constexpr const char kBgScaleStem[] = "BgScale";

// Logo effect: integers and two flags.
inline constexpr const char kEffect[] = "Effect";
inline constexpr const char kSpeedFg[] = "SpeedFg";
inline constexpr const char kHStepFg[] = "HStepFg";
inline constexpr const char kVStepFg[] = "VStepFg";
inline constexpr const char kDiaMeterX[] = "DiaMeterX";
inline constexpr const char kDiaMeterY[] = "DiaMeterY";
inline constexpr const char kCircleCenterNo[] = "CircleCenterNo";
inline constexpr const char kCircleCenterEnabled[] = "CircleCenterEnabled";
inline constexpr const char kElipseEnabled[] = "ElipseEnabled";

// Playlist: the list's flag and count, then per track its path and the
// pause after it in seconds.
inline constexpr const char kAudioEnabled[] = "AudioEnabled";
inline constexpr const char kAudioNo[] = "AudioNo";
inline constexpr const char kAudioFileStem[] = "AudioFile";
inline constexpr const char kTimeBetweenTracksStem[] = "TimeBetweenTracks";

// The flags a container's design block must hold besides NoneScr: without
// one of them the container is damaged.
inline constexpr const char* const kRequiredFlags[] = {kVideoScr,  kImageScr,     kMaskLoaded,
                                                       kBgEnabled, kAudioEnabled, kElipseEnabled};

} // namespace tlm::designlist
