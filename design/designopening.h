#pragma once

#include "design/designmodel.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace tlm {

// What opening a design does to it beyond reading its list: the designer's
// pages check the files it names and show its values on their controls, and
// both change the design. These rules say how, free of widgets, so that the
// designer and the command line open a design to the same result.

// The range of a control that shows a stored value.
struct ControlRange {
    int minimum;
    int maximum;
};
constexpr ControlRange kTimeBetweenTracksRange{0, 500};
constexpr ControlRange kFloatSpeedRange{25, 1000};
constexpr ControlRange kFloatStepRange{1, 10};
constexpr ControlRange kCircleSpeedRange{25, 500};
constexpr ControlRange kCircleDiameterRange{0, 200};
constexpr ControlRange kCircleNoRange{1, 10};
constexpr ControlRange kBgSpeedRange{25, 500};
constexpr ControlRange kBgDisplayTimeRange{500, 10000};
constexpr ControlRange kBgPosXRange{-306, 306};
constexpr ControlRange kBgPosYRange{-218, 218};
// The number of background transitions the BackGround page offers.
constexpr int kBgTransitionCount = 10;

// A scroll bar set to a stored value shows it clamped to its range, and its
// handler writes the shown value back only when the bar's position moved:
// a value out of range whose clamp equals where the bar stood stays as stored.
int shownBarValue(int stored, int previous, ControlRange range);

// Where the controls stood before the design was opened; the defaults are
// those of a designer just started, which the command line stands for.
struct OpeningControls {
    int timeBetweenTracks = 0;
    int floatSpeed = 100;
    int floatStepX = 1;
    int floatStepY = 1;
    int circleSpeed = 100;
    int circleDiameterX = 80;
    int circleDiameterY = 80;
    int circleNo = 2;
    bool ellipse = false;
    int bgSpeed = 100;
    int bgDisplayTime = 500;
    int bgPosX = 0;
    int bgPosY = 0;
    ScreensaverType checkedType = ScreensaverType::None;
    QSize videoPanel{241, 169};
};

// How the files a design names are checked, the same way the pages load
// them; each raises an exception whose message gives the cause.
struct DesignFileChecks {
    std::function<void(const QString& path)> sound;
    std::function<void(const QString& path)> video;
    // Returns the picture's natural size.
    std::function<QSize(const QString& path)> picture;
};

// The message boxes opening shows, by their title and detail.
constexpr const char* kSoundFailedTitle = "Audio file is missing or off wrong type";
constexpr const char* kVideoFailedTitle = "Video file is missing or off wrong type";
constexpr const char* kOpenedLogoFailedTitle = "ImageFile Missing or wrong type";
constexpr const char* kMaskFailedTitle = "MaskFile is missing or of the wrong type";
constexpr const char* kBackgroundFailedTitle = "ImageFile missing or wrong type";

struct OpeningProblem {
    QString title;
    QString detail;
    bool operator==(const OpeningProblem& o) const
    {
        return title == o.title && detail == o.detail;
    }
};

struct OpeningOutcome {
    // In the order the designer shows them.
    QList<OpeningProblem> problems;
    // Whether the first track of an enabled playlist can be played, and the
    // logo read: the pages show what the checks found without asking again.
    bool firstTrackPlayable = false;
    bool logoReadable = false;
};

// Applies to a design just read everything its opening does: the first
// track, the video, the logo and its mask, the logo movement, the first
// background (a picture that cannot be read is removed, and the next one
// tried) and the screensaver type. Files are checked with `checks`; what
// fails is reported in the outcome, never raised.
OpeningOutcome settleOpenedDesign(TDesignModel& model, const OpeningControls& before,
                                  const DesignFileChecks& checks);

// The video's place in a preview panel of `panel` size, as the Video page
// shows it: its corner there is stored in VideoPosX and VideoPosY, its size
// returned.
QSize calcVideoPreview(TDesignModel& model, QSize panel);
// A video that cannot be shown leaves none in the design.
void videoDropped(TDesignModel& model);

} // namespace tlm
