#include "design/designopening.h"

#include "design/videolayout.h"
#include "platform/errors.h"

#include <exception>

namespace tlm {

namespace {

int clampTo(int value, ControlRange range)
{
    return value < range.minimum ? range.minimum : (value > range.maximum ? range.maximum : value);
}

// Collects the boxes in the order they come.
class Problems {
public:
    explicit Problems(QList<OpeningProblem>& list)
        : m_list(list)
    {
    }
    void add(const char* title, const std::exception& e)
    {
        m_list.append({QLatin1String(title), errorMessage(e)});
    }

private:
    QList<OpeningProblem>& m_list;
};

void settleFirstTrack(TDesignModel& m, const OpeningControls& before,
                      const DesignFileChecks& checks, OpeningOutcome& out, Problems& problems)
{
    if (!m.AudioEnabled || m.AudioNo <= 0)
        return;
    AudioTrack& track = m.Audio[0];
    try {
        checks.sound(track.AudioFile);
        out.firstTrackPlayable = true;
    } catch (const std::exception& e) {
        // The playlist stays as it is; only its first track is not open.
        problems.add(kSoundFailedTitle, e);
    }
    track.TimeBetweenTracks =
        shownBarValue(track.TimeBetweenTracks, before.timeBetweenTracks, kTimeBetweenTracksRange);
}

void settleVideo(TDesignModel& m, const OpeningControls& before, const DesignFileChecks& checks,
                 Problems& problems)
{
    if (m.VideoFile.isEmpty())
        return;
    try {
        checks.video(m.VideoFile);
    } catch (const std::exception& e) {
        problems.add(kVideoFailedTitle, e);
        videoDropped(m);
        return;
    }
    calcVideoPreview(m, before.videoPanel);
}

void settleLogo(TDesignModel& m, const DesignFileChecks& checks, OpeningOutcome& out,
                Problems& problems)
{
    // LogoLoaded tells whether a logo was chosen or restored since the
    // program started: a design without one leaves it as it was.
    if (!m.ImageFile.isEmpty()) {
        QSize natural;
        try {
            natural = checks.picture(m.ImageFile);
            out.logoReadable = true;
        } catch (const std::exception& e) {
            // The logo keeps its name and size; the page shows none.
            problems.add(kOpenedLogoFailedTitle, e);
        }
        if (out.logoReadable) {
            // The size bars start at 0 and reach three times the natural size.
            m.ImageWidth = shownBarValue(m.ImageWidth, 0, {0, 3 * natural.width()});
            m.ImageHeight = shownBarValue(m.ImageHeight, 0, {0, 3 * natural.height()});
            m.LogoLoaded = true;
        }
    }
    if (!m.MaskLoaded)
        return;
    try {
        checks.picture(m.MaskFile);
    } catch (const std::exception& e) {
        problems.add(kMaskFailedTitle, e);
        m.MaskLoaded = false;
    }
}

// An effect code outside the three cases matches none of them and leaves every movement value as
// stored.
void settleMovement(TDesignModel& m, const OpeningControls& before)
{
    switch (m.Effect) {
    case LogoEffect::None:
        return;
    case LogoEffect::Floating:
        m.SpeedFg = shownBarValue(m.SpeedFg, before.floatSpeed, kFloatSpeedRange);
        m.HStepFg = shownBarValue(m.HStepFg, before.floatStepX, kFloatStepRange);
        m.VStepFg = shownBarValue(m.VStepFg, before.floatStepY, kFloatStepRange);
        return;
    case LogoEffect::Circle: {
        // SpeedFg is shared with the floating effect but has a narrower range here: a stored 800
        // is kept when floating and becomes 500 for a circle, unless the bar already stood at 500.
        m.SpeedFg = shownBarValue(m.SpeedFg, before.circleSpeed, kCircleSpeedRange);
        const int x = clampTo(m.DiaMeterX, kCircleDiameterRange);
        if (x != before.circleDiameterX) {
            m.DiaMeterX = x;
            // A circle: the vertical diameter follows the horizontal one.
            if (!m.ElipseEnabled)
                m.DiaMeterY = x;
        }
        // Must come after the horizontal step, which may have just replaced DiaMeterY. With both
        // bars at 80 and no ellipse, a stored 120 by 60 has become 120 by 120 by now, so y is 120,
        // not 60.
        const int y = clampTo(m.DiaMeterY, kCircleDiameterRange);
        if (y != before.circleDiameterY)
            m.DiaMeterY = y;
        m.CircleCenterNo = shownBarValue(m.CircleCenterNo, before.circleNo, kCircleNoRange);
        // The ellipse box, when it changes, takes the vertical bar's value or
        // the horizontal diameter.
        if (m.ElipseEnabled != before.ellipse)
            m.DiaMeterY = m.ElipseEnabled ? y : m.DiaMeterX;
        return;
    }
    }
}

void settleFirstBackground(TDesignModel& m, const OpeningControls& before,
                           const DesignFileChecks& checks, Problems& problems)
{
    if (!m.BgEnabled)
        return;
    while (m.BgImgCount > 0) {
        try {
            checks.picture(m.Bg[0].BgFileName);
        } catch (const std::exception& e) {
            // The picture is removed and the next one moves up to be tried.
            problems.add(kBackgroundFailedTitle, e);
            m.removeBackground(0);
            if (m.BgImgCount == 0) {
                m.Bg[0].BgFileName.clear();
                m.BgEnabled = false;
            }
            continue;
        }
        BgPicture& p = m.Bg[0];
        p.BgImgSpeed = shownBarValue(p.BgImgSpeed, before.bgSpeed, kBgSpeedRange);
        p.BgImgTrnTime = shownBarValue(p.BgImgTrnTime, before.bgDisplayTime, kBgDisplayTimeRange);
        p.BgPosX = shownBarValue(p.BgPosX, before.bgPosX, kBgPosXRange);
        p.BgPosY = shownBarValue(p.BgPosY, before.bgPosY, kBgPosYRange);
        return;
    }
}

// Each type button, checked in turn, sets the flags the next test reads when
// it was not checked already; so a design with more than one flag set ends
// on the last one.
void settleScreensaverType(TDesignModel& m, const OpeningControls& before)
{
    ScreensaverType checked = before.checkedType;
    // Choosing the type already checked returns before the flags are touched, so other flags that
    // are set remain for the later tests.
    auto check = [&m, &checked](ScreensaverType type) {
        if (checked == type)
            return;
        m.setScreensaverType(type);
        checked = type;
    };
    // The result depends on the button checked before. With NoneScr and VideoScr both set, a
    // previous None skips this step and the design ends on Video; a previous Video makes this step
    // clear VideoScr, and it ends on None.
    if (m.NoneScr)
        check(ScreensaverType::None);
    if (m.ImageScr)
        check(ScreensaverType::Image);
    if (m.VideoScr)
        check(ScreensaverType::Video);
}

} // namespace

// With a range of 0 to 500 and the bar at 0, a stored 700 becomes 500, while -5 clamps to the
// bar's own 0 and stays -5.
int shownBarValue(int stored, int previous, ControlRange range)
{
    const int shown = clampTo(stored, range);
    return shown == previous ? stored : shown;
}

OpeningOutcome settleOpenedDesign(TDesignModel& model, const OpeningControls& before,
                                  const DesignFileChecks& checks)
{
    // Declared before Problems, which keeps a reference to its list. The order of the steps below
    // is the order of the reported problems.
    OpeningOutcome out;
    Problems problems(out.problems);
    settleFirstTrack(model, before, checks, out, problems);
    settleVideo(model, before, checks, problems);
    settleLogo(model, checks, out, problems);
    settleMovement(model, before);
    settleFirstBackground(model, before, checks, problems);
    settleScreensaverType(model, before);
    return out;
}

QSize calcVideoPreview(TDesignModel& m, QSize panel)
{
    const int sx = videoPreviewScale(kVideoScreenWidth, panel.width());
    const int sy = videoPreviewScale(kVideoScreenHeight, panel.height());
    const QSize preview(m.HSize / sx, m.VSize / sy);
    videoPreviewPosition(int(m.Pos), panel.width(), panel.height(), preview.width(),
                         preview.height(), m.VideoPosX, m.VideoPosY);
    return preview;
}

void videoDropped(TDesignModel& m)
{
    m.VideoFile.clear();
}

} // namespace tlm
