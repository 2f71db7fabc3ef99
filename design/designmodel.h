#pragma once

#include "formats/picturescale.h"

#include <QString>

#include <array>

namespace tlm {

// Where the video is shown on the screen; the stored codes are 1 to 5. A
// design may hold any other number, which is kept as it is.
enum class VideoPosition : int {
    TopLeft = 1,
    BottomLeft = 2,
    Center = 3,
    TopRight = 4,
    BottomRight = 5
};

// How the logo moves. Only these three are previewed and played; a design
// may hold any other number, which is kept as it is.
enum class LogoEffect : int { None = 0, Floating = 1, Circle = 3 };

// What the screensaver shows over the backgrounds.
enum class ScreensaverType { None, Video, Image };

// One background picture and its settings; they all move together.
struct BgPicture {
    QString BgFileName;
    int BgImgSpeed = 0;
    int BgImgTrnTime = 0;
    int BgTranstype = 0;
    int BgPosX = 0;
    int BgPosY = 0;
    bool BgTiled = false;
    bool BgMoved = false;
    bool BgHV = false;
    TPictureScale BgScale = TPictureScale::AsPlaced;
};

// One track of the playlist.
struct AudioTrack {
    QString AudioFile;
    int TimeBetweenTracks = 0;
};

// The one design of the run. Saved fields carry their design-list key names;
// beside them, never saved, is only run state that the command line and the
// build read as well as the pages. What a page alone needs (the selected
// picture or track, the clip's preview size) the page keeps.
struct TDesignModel {
    static constexpr int kBgPlaces = 100;
    static constexpr int kBgLimit = 25;
    static constexpr int kAudioPlaces = 10;
    static constexpr int kAudioLimit = 10;

    // Screensaver type: three stored flags, kept as a design holds them
    // (setScreensaverType() sets exactly one).
    bool NoneScr = true;
    bool VideoScr = false;
    bool ImageScr = false;
    void setScreensaverType(ScreensaverType type)
    {
        NoneScr = type == ScreensaverType::None;
        VideoScr = type == ScreensaverType::Video;
        ImageScr = type == ScreensaverType::Image;
    }

    // Video
    QString VideoFile;
    // A design names a clip only while it is loaded: one that cannot be
    // shown is dropped from it.
    bool videoLoaded() const { return !VideoFile.isEmpty(); }
    int HSize = 320;
    int VSize = 240;
    VideoPosition Pos = VideoPosition::Center;
    int VideoPosX = 0;
    int VideoPosY = 0;

    // Logo and mask
    QString ImageFile;
    int ImageWidth = 0;
    int ImageHeight = 0;
    QString MaskFile;
    bool MaskLoaded = false;

    // Backgrounds
    bool BgEnabled = false;
    int BgImgCount = 0;
    std::array<BgPicture, kBgPlaces> Bg{};

    // Logo effect
    LogoEffect Effect = LogoEffect::None;
    int SpeedFg = 100;
    int HStepFg = 1;
    int VStepFg = 1;
    int DiaMeterX = 80;
    int DiaMeterY = 80;
    int CircleCenterNo = 1;
    bool CircleCenterEnabled = false;
    bool ElipseEnabled = false;

    // Audio
    bool AudioEnabled = false;
    int AudioNo = 0;
    std::array<AudioTrack, kAudioPlaces> Audio{};

    // The "Config" menu's bitmap for a personalised build: chosen on the
    // Distribute page or given to the command line, read by the build.
    QString ConfigBitmapFile;

    // Whether a logo was chosen or restored since the program started: set
    // by opening a design (the command line's too) and by the Image page,
    // read by the build's summary and its note on what the screensaver type
    // leaves out.
    bool LogoLoaded = false;

    // Removes picture `index` (0 <= index < BgImgCount), moving every later
    // picture down by one with all its fields; the count drops by one.
    void removeBackground(int index);
    // Same for tracks.
    void removeTrack(int index);
};

} // namespace tlm
