// What opening a design does to it, free of widgets: the file checks and
// their messages, removed backgrounds, values the controls clamp, the type.
#include "design/designlist.h"
#include "design/designlistreader.h"
#include "design/designlistwriter.h"
#include "design/designopening.h"
#include "design/designsummary.h"
#include "platform/errors.h"
#include "tests/testsupport.h"

#include <QTest>

using namespace tlm;

namespace {

// The start design with the given keys set to new values (added when absent).
QByteArray designWith(const QStringList& assignments)
{
    // The key is what stands before the first '=', and assignments are applied in order to the
    // growing list. A key given twice thus ends with its later value: kTwoBackgrounds followed by
    // "BgEnabled=false" leaves backgrounds disabled.
    TDesignList list = TDesignList::fromBytes(test::kStartDesign);
    QStringList lines = list.lines();
    for (const QString& assignment : assignments) {
        const QString key = assignment.section(QLatin1Char('='), 0, 0);
        bool replaced = false;
        for (QString& line : lines) {
            if (line.section(QLatin1Char('='), 0, 0) == key) {
                // Overwriting the whole line in place keeps the key's position in the design. The
                // search runs on, so a key that stands on several lines gets the new value on
                // each.
                line = assignment;
                replaced = true;
            }
        }
        if (!replaced)
            lines << assignment;
    }
    // `lines` was changed apart from the list it came from, so a second list is built from it and
    // turned into the bytes that readDesignList starts from.
    TDesignList out;
    for (const QString& line : lines)
        out.add(line);
    return out.toBytes();
}

// Every file is readable but those named; pictures are 40 x 30.
DesignFileChecks checksFailing(const QStringList& unreadable)
{
    // The list is captured by value because the returned checks are called after this function's
    // parameter may be gone. The fixed ending of the message is what settles() looks for in a
    // problem's detail, so the two texts must change together.
    auto check = [unreadable](const QString& path) {
        if (unreadable.contains(path))
            throw TError(path + QStringLiteral(": cannot be read"));
    };
    DesignFileChecks checks;
    checks.sound = check;
    checks.video = check;
    // The size matters to the logo rows: a picture 40 wide puts the upper limit for ImageWidth at
    // 3 x 40 = 120.
    checks.picture = [check](const QString& path) {
        check(path);
        return QSize(40, 30);
    };
    return checks;
}

// The two entries differ on purpose in file name, transition time, position and tiling. When the
// first is removed, the values found under index 0 then show whether the second moved up whole.
// Speed 10 and positions of 9999 and -9999 lie outside their bars, so clamping can be seen as
// well.
const QStringList kTwoBackgrounds{
    "BgEnabled=true",    "BgImgCount=2",    "BgFileName0=a.bmp", "BgImgSpeed0=10",
    "BgImgTrnTime0=5",   "BgTranstype0=77", "BgPosX0=9999",      "BgPosY0=-4",
    "BgFileName1=b.bmp", "BgImgSpeed1=10",  "BgImgTrnTime1=900", "BgTranstype1=1",
    "BgPosX1=-9999",     "BgPosY1=0",       "BgTiled1=true",     "BgMoved1=false",
    "BgHV1=false",       "BgTiled0=false",  "BgMoved0=false",    "BgHV0=false"};

} // namespace

class TestDesignOpening : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownBarValue_data();
    void shownBarValue();
    void settles_data();
    void settles();
    void startsFromWhereTheControlsStand_data();
    void startsFromWhereTheControlsStand();
    void clipThatLoadsIsInTheSummary_data();
    void clipThatLoadsIsInTheSummary();
    void videoTakesItsPlaceInThePanel_data();
    void videoTakesItsPlaceInThePanel();
    void settledTwiceStaysSettled();
};

// The rule under test: a stored value is clamped into the bar's range, but the clamped value
// replaces it only if the bar has to move there from `previous`. A bar that already stands at the
// clamped position reports no change, and the stored value survives even out of range.
void TestDesignOpening::shownBarValue_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("expected");
    QTest::addRow("inside, moved") << 50 << 0 << 0 << 500 << 50;
    QTest::addRow("inside, in place") << 50 << 50 << 0 << 500 << 50;
    // 900 clamps to 500; the bar moves from 0 to 500, so 500 is the result. In the next row the
    // bar already stands at 500, nothing moves and 900 stays.
    QTest::addRow("above, moved to the end") << 900 << 0 << 0 << 500 << 500;
    QTest::addRow("above, already at the end") << 900 << 500 << 0 << 500 << 900;
    // -4 clamps to 0, where the bar already is, so -4 is kept.
    QTest::addRow("below, already at the start") << -4 << 0 << 0 << 500 << -4;
    // With a minimum of 25, the stored 10 pulls the bar from 100 down to 25, and 25 replaces it.
    QTest::addRow("below, moved to the start") << 10 << 100 << 25 << 500 << 25;
    QTest::addRow("negative range") << -9999 << 0 << -306 << 306 << -306;
}

void TestDesignOpening::shownBarValue()
{
    QFETCH(int, stored);
    QFETCH(int, previous);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, expected);
    // The namespace must be named here: inside the class, the plain name would find the test slot
    // instead of the function under test.
    QCOMPARE(tlm::shownBarValue(stored, previous, {minimum, maximum}), expected);
}

// `expectedLines` is a selection, not the whole design: a row names just the lines it cares about,
// and other lines may hold anything. `expectedTitles` is complete and in order, so an empty list
// demands that no problem was reported.
void TestDesignOpening::settles_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QStringList>("unreadable");
    // Lines the settled design's list holds.
    QTest::addColumn<QStringList>("expectedLines");
    QTest::addColumn<QStringList>("expectedTitles");

    // Only the background on show passes through the bars: its speed goes from 10 to 25 and its X
    // from 9999 to 306. The second entry keeps its out-of-range X of -9999. Transition time 5 and
    // type 77 also come through unchanged.
    QTest::addRow("first background shown, clamped where its bars moved")
        << kTwoBackgrounds << QStringList{}
        << QStringList{"BgImgCount=2",    "BgFileName0=a.bmp", "BgImgSpeed0=25",
                       "BgImgTrnTime0=5", "BgTranstype0=77",   "BgPosX0=306",
                       "BgPosY0=-4",      "BgImgTrnTime1=900", "BgPosX1=-9999",
                       "BgEnabled=true"}
        << QStringList{};
    // Once a.bmp is dropped, b.bmp takes index 0 with its own values and is then the one shown.
    // Its speed is raised to 25 and its X of -9999 becomes -306, while its transition time of 900
    // is kept.
    QTest::addRow("unreadable first background removed, the next one shown")
        << kTwoBackgrounds << QStringList{"a.bmp"}
        << QStringList{"BgImgCount=1", "BgFileName0=b.bmp", "BgImgSpeed0=25", "BgImgTrnTime0=900",
                       "BgPosX0=-306", "BgTiled0=true",     "BgEnabled=true"}
        << QStringList{QLatin1String(kBackgroundFailedTitle)};
    // Removing the first entry brings the second to the front, where it is checked and fails too.
    // That gives two problems, and with no entry left the backgrounds are switched off.
    QTest::addRow("every background unreadable")
        << kTwoBackgrounds << QStringList{"a.bmp", "b.bmp"}
        << QStringList{"BgImgCount=0", "BgEnabled=false"}
        << QStringList{QLatin1String(kBackgroundFailedTitle),
                       QLatin1String(kBackgroundFailedTitle)};
    QTest::addRow("a later background is not checked")
        << kTwoBackgrounds << QStringList{"b.bmp"}
        << QStringList{"BgImgCount=2", "BgFileName1=b.bmp"} << QStringList{};
    // The copy is needed because kTwoBackgrounds is const. The added line comes last and so wins
    // over "BgEnabled=true" in the same list.
    QTest::addRow("backgrounds disabled are not checked")
        << (QStringList(kTwoBackgrounds) << "BgEnabled=false") << QStringList{"a.bmp"}
        << QStringList{"BgImgCount=2", "BgEnabled=false"} << QStringList{};

    // The file name is emptied but the type flag stays, so the design remains a video one without
    // a video.
    QTest::addRow("unreadable video dropped")
        << QStringList{"VideoFile=v.avi", "VideoScr=true", "NoneScr=false"} << QStringList{"v.avi"}
        << QStringList{"VideoFile=", "VideoScr=true"}
        << QStringList{QLatin1String(kVideoFailedTitle)};

    const QStringList logo{"ImageFile=l.bmp", "ImageWidth=5000", "ImageHeight=-3",
                           "MaskLoaded=true", "MaskFile=m.bmp"};
    QTest::addRow("logo sizes clamped to three times its own")
        << logo << QStringList{}
        << QStringList{"ImageWidth=120", "ImageHeight=-3", "MaskLoaded=true"} << QStringList{};
    // The width of 5000 stays because the failed picture gives no size to derive a limit from. The
    // mask is still checked and loaded.
    QTest::addRow("unreadable logo keeps its values")
        << logo << QStringList{"l.bmp"}
        << QStringList{"ImageFile=l.bmp", "ImageWidth=5000", "MaskLoaded=true"}
        << QStringList{QLatin1String(kOpenedLogoFailedTitle)};
    // Only the flag is cleared; the mask's file name stays in the design.
    QTest::addRow("unreadable mask is not loaded")
        << logo << QStringList{"m.bmp"} << QStringList{"MaskLoaded=false", "MaskFile=m.bmp"}
        << QStringList{QLatin1String(kMaskFailedTitle)};

    const QStringList sound{"AudioEnabled=true",      "AudioNo=2",        "AudioFile0=a.wav",
                            "TimeBetweenTracks0=900", "AudioFile1=b.wav", "TimeBetweenTracks1=900"};
    QTest::addRow("first track's pause clamped, the next kept")
        << sound << QStringList{}
        << QStringList{"TimeBetweenTracks0=500", "TimeBetweenTracks1=900", "AudioNo=2"}
        << QStringList{};
    // Unlike a background, a track that fails is reported but keeps its place and the count of 2.
    QTest::addRow("unplayable first track stays listed")
        << sound << QStringList{"a.wav"}
        << QStringList{"AudioEnabled=true", "AudioNo=2", "AudioFile0=a.wav"}
        << QStringList{QLatin1String(kSoundFailedTitle)};
    // The unreadable files are listed in another order than the expected titles, so the row proves
    // that the order comes from the checks themselves: sound, video, logo, mask, backgrounds. It
    // also shows that one failure doesn't stop the checks after it.
    QTest::addRow("problems in the order the designer shows them")
        << (QStringList(sound) + logo + kTwoBackgrounds << "VideoFile=v.avi")
        << QStringList{"b.bmp", "a.bmp", "m.bmp", "l.bmp", "v.avi", "a.wav"}
        << QStringList{"BgEnabled=false", "VideoFile="}
        << QStringList{
               QLatin1String(kSoundFailedTitle),      QLatin1String(kVideoFailedTitle),
               QLatin1String(kOpenedLogoFailedTitle), QLatin1String(kMaskFailedTitle),
               QLatin1String(kBackgroundFailedTitle), QLatin1String(kBackgroundFailedTitle)};

    // The vertical step of 0 shows the rule for bars that don't move: it stays 0, while the
    // horizontal step of 900 is brought down to 10 and the speed of 1 up to 25.
    QTest::addRow("floating logo")
        << QStringList{"Effect=1", "SpeedFg=1", "HStepFg=900", "VStepFg=0"} << QStringList{}
        << QStringList{"SpeedFg=25", "HStepFg=10", "VStepFg=0"} << QStringList{};
    // Without the ellipse, the vertical diameter copies the horizontal one, so 999 becomes 150 and
    // not the bar's limit of 200.
    QTest::addRow("circle: the vertical diameter follows")
        << QStringList{"Effect=3", "DiaMeterX=150", "DiaMeterY=999", "CircleCenterNo=0"}
        << QStringList{} << QStringList{"DiaMeterX=150", "DiaMeterY=150", "CircleCenterNo=1"}
        << QStringList{};
    // With the ellipse on, 999 is clamped by the vertical bar itself to 200. The speed limit here
    // is the circle's 500.
    QTest::addRow("ellipse: the vertical bar's value")
        << QStringList{"Effect=3", "DiaMeterX=150", "DiaMeterY=999", "ElipseEnabled=true",
                       "SpeedFg=900"}
        << QStringList{} << QStringList{"DiaMeterX=150", "DiaMeterY=200", "SpeedFg=500"}
        << QStringList{};
    // For an effect value of 2 no bar is consulted, so even a speed of 1 and a diameter of 999
    // pass unchanged.
    QTest::addRow("other movements keep their values")
        << QStringList{"Effect=2", "SpeedFg=1", "DiaMeterX=999"} << QStringList{}
        << QStringList{"SpeedFg=1", "DiaMeterX=999"} << QStringList{};

    // The image button's handler clears the video flag before it is tested.
    QTest::addRow("every type flag ends on image")
        << QStringList{"NoneScr=true", "ImageScr=true", "VideoScr=true"} << QStringList{}
        << QStringList{"NoneScr=false", "ImageScr=true", "VideoScr=false"} << QStringList{};
    QTest::addRow("none and image end on image")
        << QStringList{"NoneScr=true", "ImageScr=true"} << QStringList{}
        << QStringList{"NoneScr=false", "ImageScr=true", "VideoScr=false"} << QStringList{};
    QTest::addRow("no flag set stays so")
        << QStringList{"NoneScr=false"} << QStringList{}
        << QStringList{"NoneScr=false", "ImageScr=false", "VideoScr=false"} << QStringList{};
}

void TestDesignOpening::settles()
{
    QFETCH(QStringList, assignments);
    QFETCH(QStringList, unreadable);
    QFETCH(QStringList, expectedLines);
    QFETCH(QStringList, expectedTitles);
    TDesignModel model;
    readDesignList(TDesignList::fromBytes(designWith(assignments)), model);
    const OpeningOutcome outcome =
        settleOpenedDesign(model, OpeningControls{}, checksFailing(unreadable));
    // The settled model is written out again so that the checks compare whole "Key=value" lines,
    // as a saved design would hold them.
    TDesignList written;
    writeDesignList(model, written);
    for (const QString& line : expectedLines)
        QVERIFY2(written.lines().contains(line),
                 qPrintable(line + QStringLiteral(" not in:\n") + written.lines().join('\n')));
    QStringList titles;
    // The details must carry the text thrown by checksFailing, which shows that the error's
    // message reaches the user's problem list and isn't replaced. Titles are gathered in sequence
    // because their order is part of the expectation.
    for (const OpeningProblem& problem : outcome.problems) {
        titles << problem.title;
        QVERIFY2(problem.detail.endsWith(QLatin1String(": cannot be read")),
                 qPrintable(problem.detail));
    }
    QCOMPARE(titles, expectedTitles);
}

// Each row settles the same design from two starting points. `fresh` expects the clamped value,
// because the bar moves; `afterAnother` expects the stored one, because the control already stands
// where clamping would put it.
void TestDesignOpening::startsFromWhereTheControlsStand_data()
{
    QTest::addColumn<QStringList>("assignments");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("afterAnother");
    // `afterAnother`: the controls stand where a design with the largest
    // values left them.
    QTest::addRow("pause") << QStringList{"AudioEnabled=true", "AudioNo=1", "AudioFile0=a.wav",
                                          "TimeBetweenTracks0=900"}
                           << "TimeBetweenTracks0"
                           << "500"
                           << "900";
    QTest::addRow("picture speed")
        << (QStringList(kTwoBackgrounds) << "BgImgSpeed0=9000") << "BgImgSpeed0"
        << "500"
        << "9000";
    QTest::addRow("circle diameter")
        << QStringList{"Effect=3", "DiaMeterX=999", "ElipseEnabled=true", "DiaMeterY=80"}
        << "DiaMeterX"
        << "200"
        << "999";
    // Here the lower end counts: -1 clamps to 0. Fresh controls move there and give 0, but a bar
    // already at 0 leaves -1 in place.
    QTest::addRow("ellipse box already checked keeps the vertical diameter")
        << QStringList{"Effect=3", "DiaMeterX=999", "ElipseEnabled=true", "DiaMeterY=-1"}
        << "DiaMeterY"
        << "0"
        << "-1";
    // With the video button already checked, the same three flags no longer end on image, so
    // ImageScr comes out false.
    QTest::addRow("type button already checked")
        << QStringList{"NoneScr=true", "ImageScr=true", "VideoScr=true"} << "ImageScr"
        << "true"
        << "false";
}

void TestDesignOpening::startsFromWhereTheControlsStand()
{
    QFETCH(QStringList, assignments);
    QFETCH(QString, line);
    QFETCH(QString, fresh);
    QFETCH(QString, afterAnother);
    // These positions are the clamped results of the rows' values, such as 500 for a pause of 900.
    // The vertical diameter stands at 0 rather than 200 because its row tests a value below the
    // range.
    OpeningControls atTheEnds;
    atTheEnds.timeBetweenTracks = 500;
    atTheEnds.bgSpeed = 500;
    atTheEnds.circleDiameterX = 200;
    atTheEnds.circleDiameterY = 0;
    atTheEnds.ellipse = true;
    atTheEnds.checkedType = ScreensaverType::Video;
    for (const bool isFresh : {true, false}) {
        // Settling changes the model, so each pass must read the design anew; otherwise the second
        // would start from values already clamped.
        TDesignModel model;
        readDesignList(TDesignList::fromBytes(designWith(assignments)), model);
        settleOpenedDesign(model, isFresh ? OpeningControls{} : atTheEnds, checksFailing({}));
        TDesignList written;
        writeDesignList(model, written);
        QCOMPARE(written.value(line), isFresh ? fresh : afterAnother);
    }
}

void TestDesignOpening::clipThatLoadsIsInTheSummary_data()
{
    QTest::addColumn<bool>("videoType");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QStringList>("leftOut");
    QTest::addRow("shown") << true << true << "Video clip" << QStringList();
    QTest::addRow("left out") << false << true << "no video" << QStringList{"the clip"};
    QTest::addRow("dropped, video type") << true << false << "no video" << QStringList();
    QTest::addRow("dropped, other type") << false << false << "no video" << QStringList();
}

// A clip that cannot be shown is dropped from the design, so neither the
// summary nor the note on what the type leaves out counts it.
void TestDesignOpening::clipThatLoadsIsInTheSummary()
{
    QFETCH(bool, videoType);
    QFETCH(bool, loads);
    QFETCH(QString, video);
    QFETCH(QStringList, leftOut);
    TDesignModel model;
    readDesignList(TDesignList::fromBytes(designWith(
                       {"VideoFile=v.avi", videoType ? "VideoScr=true" : "VideoScr=false",
                        videoType ? "NoneScr=false" : "NoneScr=true"})),
                   model);
    settleOpenedDesign(model, OpeningControls{},
                       checksFailing(loads ? QStringList() : QStringList{"v.avi"}));
    QCOMPARE(model.videoLoaded(), loads);
    QCOMPARE(model.VideoFile, loads ? QStringLiteral("v.avi") : QString());
    QCOMPARE(designSummary(model).split(QStringLiteral(" · ")).value(2), video);
    QCOMPARE(leftOutOfBuild(model), leftOut);
}

void TestDesignOpening::videoTakesItsPlaceInThePanel_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<QSize>("preview");
    // 320 x 240 shown a quarter as large in the 241 x 169 panel, bottom right.
    QTest::addRow("designer's panel") << QSize(241, 169) << QPoint(161, 109) << QSize(80, 60);
    QTest::addRow("half the screen") << QSize(512, 384) << QPoint(352, 264) << QSize(160, 120);
}

void TestDesignOpening::videoTakesItsPlaceInThePanel()
{
    QFETCH(QSize, panel);
    QFETCH(QPoint, corner);
    QFETCH(QSize, preview);
    TDesignModel model;
    readDesignList(TDesignList::fromBytes(designWith({"VideoFile=v.avi", "Pos=5", "VideoPosX=7"})),
                   model);
    OpeningControls before;
    before.videoPanel = panel;
    const OpeningOutcome outcome = settleOpenedDesign(model, before, checksFailing({}));
    QVERIFY(outcome.problems.isEmpty());
    QVERIFY(model.videoLoaded());
    QCOMPARE(QPoint(model.VideoPosX, model.VideoPosY), corner);
    model.VideoPosX = model.VideoPosY = 0;
    QCOMPARE(calcVideoPreview(model, panel), preview);
    QCOMPARE(QPoint(model.VideoPosX, model.VideoPosY), corner);
}

void TestDesignOpening::settledTwiceStaysSettled()
{
    // The pages show the settled design with the same controls; what they
    // write back must change nothing, so settling again changes nothing.
    const QByteArray source = designWith(
        QStringList(kTwoBackgrounds) +
        QStringList{"Effect=3", "DiaMeterX=150", "DiaMeterY=999", "ImageFile=l.bmp",
                    "ImageWidth=5000", "AudioEnabled=true", "AudioNo=1", "AudioFile0=a.wav",
                    "TimeBetweenTracks0=-4", "NoneScr=true", "ImageScr=true"});
    TDesignModel model;
    readDesignList(TDesignList::fromBytes(source), model);
    // The first pass drops a.bmp, so the second pass can let each file be read and must still find
    // nothing to change. Both passes start from default controls, which makes clamped values such
    // as the logo width of 120 meet the same bars twice.
    settleOpenedDesign(model, OpeningControls{}, checksFailing({"a.bmp"}));
    TDesignList once;
    writeDesignList(model, once);
    settleOpenedDesign(model, OpeningControls{}, checksFailing({}));
    TDesignList twice;
    writeDesignList(model, twice);
    QCOMPARE(twice.lines(), once.lines());
}

// The guiless main creates no GUI application, so nothing in this test may need widgets or a
// display. The moc output is included below because the Q_OBJECT class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestDesignOpening)
#include "tst_designopening.moc"
