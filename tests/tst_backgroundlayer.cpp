// The background layer of the preview controls: colour, placed pictures, the
// nine transitions, composition and its timer rule, driven tick by tick.
#include "platform/errorreport.h"
#include "preview/imagefloat.h"
#include "preview/transition.h"
#include "tests/scripteddialogs.h"

#include <QPicture>
#include <QTest>

using namespace tlm;

namespace {

// A picture whose every pixel differs from its neighbours, so any misplaced
// copy shows.
QImage pattern(int w, int h, int seed)
{
    // Red follows x and green follows y, both shifted by the seed, so seeds 1 and 99 differ at
    // every pixel. The colours repeat after 256 columns: on a 281 wide surface column 256 looks
    // like column 0. RGB32 lets pixels be compared directly with qRgb values.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + seed * 3) & 255, (x ^ y) & 255));
    return img;
}

TPicture graphicPicture()
{
    // A QPicture records drawing commands and has no pixels, which makes it a picture that is not
    // empty and still not a bitmap. The painter must end before the recording is used.
    QPicture pic;
    QPainter p(&pic);
    p.drawRect(0, 0, 20, 20);
    p.end();
    return TPicture::fromGraphic(pic);
}

// A control of the given size that has performed its start-up.
std::unique_ptr<TImageFloat> startedControl(int w = 281, int h = 193)
{
    // The size is set before StartUp() because the surfaces take the control's size when they are
    // first composed. The default size is odd both ways, which brings out rounding in centring and
    // in tick counts.
    auto c = std::make_unique<TImageFloat>();
    c->resize(w, h);
    c->StartUp();
    return c;
}

// The layer with the video control's differences switched on.
class VideoLikeLayer : public TBackgroundLayer {
public:
    VideoLikeLayer()
        : TBackgroundLayer(TLayerVariant{true, true})
    {
    }
    void setMotion(bool on) { enableMotion(on); }
    void setInterval(int ms) { setMotionInterval(ms); }
    int steps = 0;

protected:
    // Counts the steps, so a test can see that a motion tick reached the derived class exactly
    // once.
    void MotionStep() override { ++steps; }
};

} // namespace

class TestBackgroundLayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialState();
    void ticksDoNothingBeforeFirstComposition();
    void setterComposesEarlyAndStartUpStillRuns();
    void transitionRunsToNextSurface_data();
    void transitionRunsToNextSurface();
    void leftToRightFrontAtHalfTime();
    void cutEndsOnFirstTickNotDuringWrite();
    void kindZeroNeverEnds();
    void kindsAreTheCoreKinds_data();
    void kindsAreTheCoreKinds();
    void writingFalseDoesNotStop();
    void hiddenBackgroundStillAdvances();
    void endHandlerStartsNextTransition();
    void speedZeroKeepsTimerStill();
    void speedWriteRetimesRunningTransition();
    void centring_data();
    void centring();
    void picturesTakeSizeDifferently();
    void autoSizeWithEmptyPictureKeepsSize();
    void bg1PictureShownOnlyAfterRedraw();
    void bg2PictureShownOnlyWhenTransitionStarts();
    void colourBeforeFirstCompositionOnlyStores();
    void colourAfterTransitionShowsFirstPictureAgain();
    void smallPictureLeavesColourAround();
    void scaledPictures_data();
    void scaledPictures();
    void nonBitmapPictureRaises();
    void composeRule_data();
    void composeRule();
    void videoVariantRedrawsNextAndComposesWhileStill();
    void faceShowsLastComposedFrame();
    void surfacesFollowResizeOnColourWrite();
    void swatchStretchesOverTheSurface_data();
    void swatchStretchesOverTheSurface();
};

void TestBackgroundLayer::initialState()
{
    TImageFloat c;
    QCOMPARE(c.BgVisible(), false);
    QCOMPARE(c.BgEnabled(), false);
    QCOMPARE(c.BgColor(), QColor(255, 0, 0));
    QCOMPARE(c.BgEffect(), 0);
    QCOMPARE(c.BgSpeed(), 100);
    QVERIFY(c.Bg1Image().isEmpty());
    QVERIFY(c.Bg2Image().isEmpty());
    QCOMPARE(c.Bg1Width(), 105);
    QCOMPARE(c.Bg1Height(), 105);
    QCOMPARE(c.Bg2Width(), 105);
    QCOMPARE(c.Bg2Height(), 105);
    QCOMPARE(c.Bg1Left(), 0);
    QCOMPARE(c.Bg2Top(), 0);
    QCOMPARE(c.Bg1Center(), false);
    QCOMPARE(c.Bg1AutoSize(), false);
    QVERIFY(!c.OnBgTransEnd());
    // The control starts out undrawn: the start-up timer is already running, and its tick or an
    // earlier setter makes the first composition.
    QVERIFY(c.NeedsInit());
    QCOMPARE(c.ActiveEffect(), 0);
    QCOMPARE(c.WipeX(), 0);
    QCOMPARE(c.WipeY(), 0);
    QCOMPARE(c.StartupTimer().interval(), 100);
    QVERIFY(c.StartupTimer().running());
    QVERIFY(!c.TransitionTimer().enabled());
    QVERIFY(!c.MotionTimer().enabled());
    QCOMPARE(c.palette().color(QPalette::Window), QColor(255, 0, 0));
    // Nothing is drawn during construction.
    QVERIFY(c.ScreenSurface().image().isNull());
    QCOMPARE(c.frameCount(), 0);
}

void TestBackgroundLayer::ticksDoNothingBeforeFirstComposition()
{
    TImageFloat c;
    c.resize(281, 193);
    // Effect 2 would move WipeX by 2 on each tick, so a value still at 0 shows that the tick was
    // ignored. Enabling the transition must not compose the first frame either.
    c.setBgEffect(2);
    c.setBgEnabled(true);
    c.TransitionTick();
    c.MotionTick();
    QCOMPARE(c.WipeX(), 0);
    QCOMPARE(c.LogoX(), 0);
    QCOMPARE(c.frameCount(), 0);
    QVERIFY(c.NeedsInit());
}

void TestBackgroundLayer::setterComposesEarlyAndStartUpStillRuns()
{
    TImageFloat c;
    c.resize(50, 40);
    // Showing the background needs a drawn frame, so the first composition happens here and not at
    // start-up. The timer still fires once, stops itself and composes a second frame.
    c.setBgVisible(true);
    QVERIFY(!c.NeedsInit());
    QCOMPARE(c.ScreenSurface().width(), 50);
    QCOMPARE(c.frameCount(), 1);
    QVERIFY(c.StartupTimer().running());
    c.StartupTimer().Tick();
    QVERIFY(!c.StartupTimer().running());
    QCOMPARE(c.frameCount(), 2);
}

void TestBackgroundLayer::transitionRunsToNextSurface_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // Wipes advance 2 pixels per tick and need extent / 2 + 1 ticks in integer division. The
    // extent is the width, the height or, for the diagonals, their sum: 281 / 2 + 1 = 141, 193 / 2
    // + 1 = 97 and (281 + 193) / 2 + 1 = 238.
    QTest::addColumn<int>("ticks");
    QTest::addRow("cut") << 1 << 281 << 193 << 1;
    QTest::addRow("left to right 281x193") << 2 << 281 << 193 << 141;
    QTest::addRow("right to left 281x193") << 3 << 281 << 193 << 141;
    QTest::addRow("top to bottom 281x193") << 4 << 281 << 193 << 97;
    QTest::addRow("bottom to top 281x193") << 5 << 281 << 193 << 97;
    QTest::addRow("lefttop to rightbottom 281x193") << 6 << 281 << 193 << 238;
    QTest::addRow("rightbottom to lefttop 281x193") << 7 << 281 << 193 << 238;
    QTest::addRow("leftbottom to righttop 281x193") << 8 << 281 << 193 << 238;
    QTest::addRow("righttop to leftbottom 281x193") << 9 << 281 << 193 << 238;
    // With an even width the last columns are copied on tick 20, and tick 21 only finds the end.
    // This row guards against ending one tick early.
    QTest::addRow("left to right even 40x30") << 2 << 40 << 30 << 21;
    QTest::addRow("lefttop even 40x30") << 6 << 40 << 30 << 36;
    QTest::addRow("rightbottom odd 7x5") << 7 << 7 << 5 << 7;
    QTest::addRow("leftbottom odd 7x5") << 8 << 7 << 5 << 7;
    QTest::addRow("righttop odd 7x5") << 9 << 7 << 5 << 7;
    QTest::addRow("bottom to top odd 7x5") << 5 << 7 << 5 << 3;
    // A control without width must still end its transition, on the first tick, and not run on for
    // ever.
    QTest::addRow("left to right width 0") << 2 << 0 << 193 << 1;
    QTest::addRow("right to left width 0") << 3 << 0 << 193 << 1;
}

void TestBackgroundLayer::transitionRunsToNextSurface()
{
    QFETCH(int, kind);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, ticks);
    auto c = startedControl(w, h);
    c->setBgVisible(true);
    c->setBg1Image(pattern(w + 20, h + 20, 1));
    c->setBg1Width(w);
    c->setBg1Height(h);
    c->setBgColor(Qt::black); // redraws the background with the first picture
    c->setBg2Image(pattern(w + 20, h + 20, 99));
    int ends = 0;
    QObject* sender = nullptr;
    c->setOnBgTransEnd([&](QObject* s) {
        ++ends;
        sender = s;
    });
    c->setBgEffect(kind);
    c->setBgEnabled(true);
    QVERIFY(c->BgEnabled());
    QCOMPARE(c->ActiveEffect(), kind);
    QVERIFY(c->TransitionTimer().enabled());
    if (w > 0)
        QVERIFY(c->BackgroundSurface().image() != c->NextSurface().image());

    // Ticks done when the surfaces first agreed: the end tick, or one or two
    // before it when the last strips lie beyond the far edge.
    int count = 0;
    int firstEqual = -1;
    while (c->BgEnabled() && count < 100000) {
        c->TransitionTick();
        ++count;
        if (firstEqual < 0 && c->BackgroundSurface().image() == c->NextSurface().image())
            firstEqual = count;
    }
    if (w > 0)
        QVERIFY2(firstEqual >= ticks - 2, qPrintable(QString::number(firstEqual)));
    QCOMPARE(count, ticks);
    QCOMPARE(transitionTickCount(wipeKindOfEffect(kind), w, h), ticks);
    QCOMPARE(ends, 1);
    QCOMPARE(sender, c.get());
    QVERIFY(!c->TransitionTimer().enabled());
    QVERIFY(c->BackgroundSurface().image() == c->NextSurface().image());
}

void TestBackgroundLayer::leftToRightFrontAtHalfTime()
{
    auto c = startedControl();
    c->setBg2Image(pattern(281, 193, 5));
    c->setBgEffect(2);
    c->setBgEnabled(true);
    for (int i = 0; i < 70; ++i)
        c->TransitionTick();
    // After 70 ticks of 2 pixels, columns 0 to 139 come from the next surface and column 140
    // onwards is still the old red. The rows tested are the top, the middle and the bottom one.
    QCOMPARE(c->WipeX(), 140);
    const QImage& bg = c->BackgroundSurface().image();
    const QImage& next = c->NextSurface().image();
    for (int y : {0, 96, 192}) {
        QCOMPARE(bg.pixel(139, y), next.pixel(139, y));
        QCOMPARE(bg.pixel(0, y), next.pixel(0, y));
        QCOMPARE(bg.pixel(140, y), qRgb(255, 0, 0));
        QCOMPARE(bg.pixel(280, y), qRgb(255, 0, 0));
    }
}

void TestBackgroundLayer::cutEndsOnFirstTickNotDuringWrite()
{
    auto c = startedControl();
    int ends = 0;
    c->setOnBgTransEnd([&](QObject*) { ++ends; });
    c->setBgEffect(1);
    c->setBgEnabled(true);
    // Starting must not call the handler from inside the setter, even for a cut. The caller may
    // still be setting up when the write returns.
    QCOMPARE(ends, 0);
    QVERIFY(c->BgEnabled());
    // Ticking the timer instead of calling TransitionTick() also proves that the timer is
    // connected to the transition.
    c->TransitionTimer().Tick();
    QCOMPARE(ends, 1);
    QVERIFY(!c->BgEnabled());
}

void TestBackgroundLayer::kindsAreTheCoreKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("ticks");
    QTest::addRow("Cut") << int(scene::kCut) << 1;
    QTest::addRow("Left to Right") << int(scene::kLeftToRight) << 141;
    QTest::addRow("Bottom to Top") << int(scene::kBottomToTop) << 97;
    QTest::addRow("RightTop to LeftBottom") << int(scene::kRightTopToLeftBottom) << 238;
}

// The preview's wipes and the engines' schedule count the same ticks for
// the same kind.
void TestBackgroundLayer::kindsAreTheCoreKinds()
{
    QFETCH(int, kind);
    QFETCH(int, ticks);
    QCOMPARE(transitionTickCount(kind, 281, 193), ticks);
    QCOMPARE(scene::previewTransitionTicks(kind, 281, 193), ticks);
    QCOMPARE(transitionTickCount(scene::kFade, 281, 193), -1);
}

void TestBackgroundLayer::kindZeroNeverEnds()
{
    auto c = startedControl();
    int ends = 0;
    c->setOnBgTransEnd([&](QObject*) { ++ends; });
    c->setBg2Image(pattern(281, 193, 3));
    c->setBgEnabled(true); // initial BgEffect 0
    // copy() gives the snapshot pixels of its own, so nothing drawn later can change what it is
    // compared with.
    const QImage before = c->BackgroundSurface().image().copy();
    // 2000 ticks are far more than the 238 that the longest wipe needs at this size.
    for (int i = 0; i < 2000; ++i)
        c->TransitionTick();
    QVERIFY(c->BgEnabled());
    QVERIFY(c->TransitionTimer().enabled());
    QCOMPARE(ends, 0);
    QVERIFY(c->BackgroundSurface().image() == before);
    // No further transition can be started.
    c->setBgEffect(1);
    c->setBgEnabled(true);
    // The effect is fixed when a transition starts. BgEffect can be written meanwhile, but
    // enabling again is ignored while one runs, so ActiveEffect stays 0.
    QCOMPARE(c->ActiveEffect(), 0);
    c->TransitionTick();
    QCOMPARE(ends, 0);
}

void TestBackgroundLayer::writingFalseDoesNotStop()
{
    auto c = startedControl();
    int ends = 0;
    c->setOnBgTransEnd([&](QObject*) { ++ends; });
    c->setBgEffect(4);
    c->setBgEnabled(true);
    for (int i = 0; i < 10; ++i)
        c->TransitionTick();
    c->setBgEnabled(false);
    QVERIFY(c->BgEnabled());
    QVERIFY(c->TransitionTimer().enabled());
    // Ten ticks moved the front by 20 rows, and the write of false neither stopped nor rewound it.
    // The total is still 193 / 2 + 1 = 97 ticks.
    QCOMPARE(c->WipeY(), 20);
    int count = 10;
    while (c->BgEnabled() && count < 1000) {
        c->TransitionTick();
        ++count;
    }
    QCOMPARE(count, 97);
    QCOMPARE(ends, 1);
}

void TestBackgroundLayer::hiddenBackgroundStillAdvances()
{
    auto c = startedControl();
    // The logo is hidden so that it cannot cover the pixels read at the end.
    c->setLogoVisible(false);
    c->setBgColor(QColor(10, 20, 30));
    c->setBg2Image(pattern(281, 193, 7));
    c->setLogoSpeed(200); // BgSpeed 100 < 200: the transition timer composes
    int ends = 0;
    c->setOnBgTransEnd([&](QObject*) { ++ends; });
    c->setBgEffect(2);
    c->setBgEnabled(true);
    while (c->BgEnabled())
        c->TransitionTick();
    QCOMPARE(ends, 1);
    // The wipe has finished on the background surface, yet the screen shows the plain colour,
    // because BgVisible is still false. Visibility affects composing and not the progress of the
    // transition.
    QVERIFY(c->BackgroundSurface().image() == c->NextSurface().image());
    const QImage& screen = c->ScreenSurface().image();
    for (int x : {0, 140, 280})
        QCOMPARE(screen.pixel(x, 100), qRgb(10, 20, 30));
}

void TestBackgroundLayer::endHandlerStartsNextTransition()
{
    auto c = startedControl();
    int ends = 0;
    c->setOnBgTransEnd([&](QObject* s) {
        ++ends;
        auto* layer = static_cast<TBackgroundLayer*>(s);
        // The layer must clear its running state before it calls the handler. Otherwise
        // setBgEnabled(true) below would be ignored as a start during a running transition, or be
        // undone once the handler returned.
        QVERIFY(!layer->BgEnabled());
        QVERIFY(!layer->TransitionTimer().enabled());
        // Only the first end starts another transition, or each end would begin the next without
        // limit.
        if (ends == 1) {
            layer->setBg2Image(pattern(281, 193, 50));
            layer->setBgEffect(1);
            layer->setBgSpeed(40);
            layer->setBgEnabled(true);
        }
    });
    c->setBgEffect(2);
    c->setBgEnabled(true);
    // The check of ends is needed because the handler switches BgEnabled on again. Without it the
    // loop would run on into the second transition.
    while (c->BgEnabled() && ends == 0)
        c->TransitionTimer().Tick();
    QCOMPARE(ends, 1);
    QVERIFY(c->BgEnabled());
    QCOMPARE(c->ActiveEffect(), 1);
    QVERIFY(c->TransitionTimer().running());
    // The speed written in the handler applies to the new transition at once.
    QCOMPARE(c->TransitionTimer().interval(), 40);
    c->TransitionTimer().Tick();
    QCOMPARE(ends, 2);
    QVERIFY(c->BackgroundSurface().image() == c->NextSurface().image());
    QCOMPARE(c->BackgroundSurface().image().pixel(0, 0), pattern(281, 193, 50).pixel(0, 0));
}

void TestBackgroundLayer::speedZeroKeepsTimerStill()
{
    auto c = startedControl();
    c->setBgSpeed(0);
    c->setBgEffect(2);
    c->setBgEnabled(true);
    // Enabled and running are separate: at speed 0 the transition is on but its timer does not
    // fire. A bare QTimer with interval 0 would instead fire whenever the event loop is idle.
    QVERIFY(c->TransitionTimer().enabled());
    QVERIFY(!c->TransitionTimer().running());
    c->setBgSpeed(50);
    QVERIFY(c->TransitionTimer().running());
}

void TestBackgroundLayer::speedWriteRetimesRunningTransition()
{
    auto c = startedControl();
    c->setBgEffect(2);
    c->setBgEnabled(true);
    c->TransitionTick();
    c->setBgSpeed(250);
    QCOMPARE(c->TransitionTimer().interval(), 250);
    QVERIFY(c->TransitionTimer().running());
    // A new speed changes only the interval. The front stays at 2 pixels after one tick, so the
    // transition has not started over.
    QCOMPARE(c->WipeX(), 2);
}

void TestBackgroundLayer::centring_data()
{
    QTest::addColumn<int>("width");
    // The result is 281 / 2 - width / 2, with each half cut separately: for 37 that is 140 - 18 =
    // 122, for 301 it is 140 - 150 = -10.
    QTest::addColumn<int>("left");
    QTest::addRow("100 wide") << 100 << 90;
    QTest::addRow("301 wide overhangs") << 301 << -10;
    QTest::addRow("odd 37 wide") << 37 << 122;
    // Integer division cuts towards zero, so -7 / 2 is -3 and the result 140 + 3 = 143. Rounding
    // down would give 144.
    QTest::addRow("negative width") << -7 << 143;
}

void TestBackgroundLayer::centring()
{
    QFETCH(int, width);
    QFETCH(int, left);
    TImageFloat c;
    c.resize(281, 193);
    c.setBg1Width(width);
    c.setBg1Center(true);
    QCOMPARE(c.Bg1Left(), left);
    QCOMPARE(c.Bg1Top(), 96 - 52);
    // The same number serves as the height of the second picture, which tests the vertical rule
    // against 193 / 2 = 96.
    c.setBg2Height(width);
    c.setBg2Center(true);
    QCOMPARE(c.Bg2Top(), 96 - width / 2);
    // Written later, a size re-centres; a position write does not.
    c.setBg1Width(10);
    // The centre is worked out anew from the new width: 140 - 10 / 2 = 135.
    QCOMPARE(c.Bg1Left(), 135);
    c.setBg1Left(3);
    QCOMPARE(c.Bg1Left(), 3);
    // Moving the picture by hand leaves the flag set, so a true Bg1Center does not promise that
    // the picture is centred now.
    QVERIFY(c.Bg1Center());
    // A later change of the control's size does not re-centre.
    c.resize(100, 100);
    QCOMPARE(c.Bg1Left(), 3);
}

void TestBackgroundLayer::picturesTakeSizeDifferently()
{
    TImageFloat c;
    c.resize(281, 193);
    c.setBg1Image(pattern(60, 30, 1));
    // The first picture keeps the default size of 105 when it is set. The size is taken later, by
    // a write to Bg1AutoSize, even when the value written is false.
    QCOMPARE(c.Bg1Width(), 105);
    QCOMPARE(c.Bg1Height(), 105);
    c.setBg1AutoSize(false); // any write takes the picture's size once
    QCOMPARE(c.Bg1Width(), 60);
    QCOMPARE(c.Bg1Height(), 30);
    QCOMPARE(c.Bg1AutoSize(), false);

    c.setBg2Center(true);
    c.setBg2Image(pattern(81, 21, 2));
    QCOMPARE(c.Bg2Width(), 81);
    QCOMPARE(c.Bg2Height(), 21);
    // The second picture takes its size during the write and is centred with it: 81 / 2 = 40 and
    // 21 / 2 = 10.
    QCOMPARE(c.Bg2Left(), 140 - 40);
    QCOMPARE(c.Bg2Top(), 96 - 10);
    // Reading a picture gives the holder's own picture.
    QCOMPARE(&c.Bg2Image(), &c.Bg2Holder().picture());
    QCOMPARE(c.Bg2Image().size(), QSize(81, 21));
}

void TestBackgroundLayer::autoSizeWithEmptyPictureKeepsSize()
{
    TImageFloat c;
    c.setBg1Width(44);
    c.setBg1Height(33);
    c.setBg1AutoSize(true);
    // An empty picture has no size to take. Copying it anyway would set the width and height to 0
    // and lose the values written before.
    QCOMPARE(c.Bg1Width(), 44);
    QCOMPARE(c.Bg1Height(), 33);
    c.setBg2Width(12);
    c.setBg2Image(TPicture());
    QCOMPARE(c.Bg2Width(), 12);
}

void TestBackgroundLayer::bg1PictureShownOnlyAfterRedraw()
{
    auto c = startedControl();
    c->setBgVisible(true);
    c->setBg1Image(pattern(50, 50, 9));
    c->setBg1Left(10);
    c->setBg1Top(20);
    c->ComposeFrame();
    // Composing reuses the background surface as it was last drawn, so the new picture is missing
    // until something redraws that surface. Writing the colour does so.
    QCOMPARE(c->ScreenSurface().image().pixel(15, 25), qRgb(255, 0, 0));
    c->setBgColor(Qt::blue);
    // The picture stands at 10,20, so surface pixel 15,25 is picture pixel 5,5.
    QCOMPARE(c->BackgroundSurface().image().pixel(15, 25), pattern(50, 50, 9).pixel(5, 5));
    // Unscaled: the top-left Bg1Width x Bg1Height pixels (105 by default, the
    // picture has 50), the rest of the surface is the colour.
    QCOMPARE(c->BackgroundSurface().image().pixel(59, 69), pattern(50, 50, 9).pixel(49, 49));
    QCOMPARE(c->BackgroundSurface().image().pixel(60, 69), qRgb(0, 0, 255));
    QCOMPARE(c->BackgroundSurface().image().pixel(9, 25), qRgb(0, 0, 255));
}

void TestBackgroundLayer::bg2PictureShownOnlyWhenTransitionStarts()
{
    auto c = startedControl();
    c->setBg2Image(pattern(281, 193, 4));
    QCOMPARE(c->NextSurface().image().pixel(5, 5), qRgb(255, 0, 0));
    c->setBgColor(Qt::green); // the logo controls leave the next surface alone
    QCOMPARE(c->NextSurface().image().pixel(5, 5), qRgb(255, 0, 0));
    c->setBgEffect(1);
    c->setBgEnabled(true);
    // The next surface is drawn when the transition starts, from the picture and colour set at
    // that time.
    QCOMPARE(c->NextSurface().image().pixel(5, 5), pattern(281, 193, 4).pixel(5, 5));
    // Nothing is copied during the write.
    QCOMPARE(c->BackgroundSurface().image().pixel(5, 5), qRgb(0, 255, 0));
}

void TestBackgroundLayer::colourBeforeFirstCompositionOnlyStores()
{
    TImageFloat c;
    c.resize(30, 20);
    c.setBgColor(QColor(1, 2, 3));
    QVERIFY(c.NeedsInit());
    QVERIFY(c.BackgroundSurface().image().isNull());
    // The swatch and the palette change at once, although no surface exists yet.
    QCOMPARE(c.ColourSwatch().pixel(9, 9), qRgb(1, 2, 3));
    QCOMPARE(c.palette().color(QPalette::Window), QColor(1, 2, 3));
    c.StartUp();
    QCOMPARE(c.BackgroundSurface().image().pixel(29, 19), qRgb(1, 2, 3));
    // The first composition fills the next surface with the colour as well, unlike a later colour
    // write on this control.
    QCOMPARE(c.NextSurface().image().pixel(0, 0), qRgb(1, 2, 3));
}

void TestBackgroundLayer::colourAfterTransitionShowsFirstPictureAgain()
{
    auto c = startedControl(40, 30);
    c->setBg1Image(pattern(40, 30, 1));
    c->setBg1AutoSize(true);
    c->setBgColor(Qt::black);
    c->setBg2Image(pattern(40, 30, 2));
    c->setBgEffect(1);
    c->setBgEnabled(true);
    c->TransitionTick();
    QCOMPARE(c->BackgroundSurface().image().pixel(3, 3), pattern(40, 30, 2).pixel(3, 3));
    // A finished transition does not make the second picture the first one. The colour write draws
    // the background anew from Bg1Image, so what the transition brought in is lost.
    c->setBgColor(Qt::white);
    QCOMPARE(c->BackgroundSurface().image().pixel(3, 3), pattern(40, 30, 1).pixel(3, 3));
}

void TestBackgroundLayer::smallPictureLeavesColourAround()
{
    auto c = startedControl(40, 30);
    c->setBg1Image(pattern(8, 6, 3));
    c->setBg1Width(20);
    c->setBg1Height(20);
    c->setBg1Left(-4);
    c->setBg1Top(-2);
    c->setBgColor(QColor(9, 9, 9));
    const QImage& bg = c->BackgroundSurface().image();
    // At -4,-2 the corner of the surface shows picture pixel 4,2. The last picture pixel, 7,5,
    // lands on 3,3, and beyond it the colour shows, although the size written is 20 x 20.
    QCOMPARE(bg.pixel(0, 0), pattern(8, 6, 3).pixel(4, 2));
    QCOMPARE(bg.pixel(3, 3), pattern(8, 6, 3).pixel(7, 5));
    QCOMPARE(bg.pixel(4, 3), qRgb(9, 9, 9));
    QCOMPARE(bg.pixel(3, 4), qRgb(9, 9, 9));
}

void TestBackgroundLayer::scaledPictures_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown");
    // On 40 x 30, in the colour around it.
    QTest::addRow("fit, square") << int(TPictureScale::Fit) << QSize(10, 10) << QRect(5, 0, 30, 30);
    QTest::addRow("fit, wide") << int(TPictureScale::Fit) << QSize(8, 2) << QRect(0, 10, 40, 10);
    QTest::addRow("fill, square") << int(TPictureScale::Fill) << QSize(10, 10)
                                  << QRect(0, 0, 40, 30);
    QTest::addRow("fill, wide") << int(TPictureScale::Fill) << QSize(4, 1) << QRect(0, 0, 40, 30);
    QTest::addRow("as placed") << int(TPictureScale::AsPlaced) << QSize(10, 10)
                               << QRect(6, 4, 10, 10);
}

// Fitted and filled pictures are drawn into the control as a screen shows
// them, on both surfaces, and a transition brings the second one in.
void TestBackgroundLayer::scaledPictures()
{
    QFETCH(int, scale);
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);
    auto c = startedControl(40, 30);
    QImage red(picture, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    QImage blue(picture, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 200));
    c->setBg1Image(red);
    c->setBg1AutoSize(true);
    c->setBg1Left(6);
    c->setBg1Top(4);
    c->setBg1Scale(TPictureScale(scale));
    c->setBg2Image(blue);
    c->setBg2Left(6);
    c->setBg2Top(4);
    c->setBg2Scale(TPictureScale(scale));
    QCOMPARE(c->Bg1Scale(), TPictureScale(scale));
    c->setBgVisible(true);
    c->setBgColor(QColor(9, 9, 9));
    auto check = [&](const QImage& image, QRgb colour) {
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QRgb expected = shown.contains(x, y) ? colour : qRgb(9, 9, 9);
                if (image.pixel(x, y) != expected)
                    return QStringLiteral("(%1, %2) is %3")
                        .arg(x)
                        .arg(y)
                        .arg(image.pixel(x, y), 8, 16);
            }
        }
        return QString();
    };
    QCOMPARE(check(c->ScreenSurface().image(), qRgb(200, 0, 0)), QString());
    c->setBgEffect(1);
    c->setBgEnabled(true);
    QCOMPARE(check(c->NextSurface().image(), qRgb(0, 0, 200)), QString());
    c->TransitionTick();
    QVERIFY(!c->BgEnabled());
    QCOMPARE(check(c->BackgroundSurface().image(), qRgb(0, 0, 200)), QString());
}

void TestBackgroundLayer::nonBitmapPictureRaises()
{
    ScopedScriptedDialogs dialogs;
    TImageFloat c;
    c.resize(40, 30);
    c.setBg1Image(graphicPicture());
    // The setter accepts the picture. The error comes when the picture is drawn, here in the first
    // composition.
    QVERIFY(!c.Bg1Image().isEmpty());
    c.StartupTimer().Tick();
    // An error inside the timer's tick has no caller to catch it, so it is shown as a message box,
    // which the scripted dialogs record.
    QCOMPARE(dialogs->messageTexts(),
             QStringList{"Can only modify an image if it contains a bitmap."});
    QCOMPARE(dialogs->messages().first().title, QString::fromLatin1(kAppTitle));

    auto s = startedControl(40, 30);
    s->setBg2Image(graphicPicture());
    s->setBgEffect(1);
    // Started from a setter, the same kind of error reaches the caller as an exception. The
    // transition must then count as not started, or later starts would be ignored.
    QVERIFY_THROWS_EXCEPTION(TError, s->setBgEnabled(true));
    QVERIFY(!s->BgEnabled());
}

void TestBackgroundLayer::composeRule_data()
{
    QTest::addColumn<int>("bgSpeed");
    QTest::addColumn<int>("motion");
    QTest::addColumn<bool>("transitionRuns");
    // Speeds are intervals, so the smaller one is faster. The transition tick composes when
    // bgSpeed is below the motion interval, and the motion tick composes unless a transition runs
    // with such a faster speed. While one runs, exactly one of the two ticks draws, and at equal
    // speeds it is the motion tick.
    QTest::addColumn<bool>("motionComposes");
    QTest::addColumn<bool>("transitionComposes");
    QTest::addRow("idle, motion composes") << 100 << 100 << false << true << false;
    // No transition runs here, so both ticks compose when called. The transition tick is called
    // directly and looks only at the speeds.
    QTest::addRow("idle, faster bg") << 50 << 100 << false << true << true;
    QTest::addRow("running, equal") << 100 << 100 << true << true << false;
    QTest::addRow("running, bg faster") << 50 << 100 << true << false << true;
    QTest::addRow("running, bg slower") << 150 << 100 << true << true << false;
}

void TestBackgroundLayer::composeRule()
{
    QFETCH(int, bgSpeed);
    QFETCH(int, motion);
    QFETCH(bool, transitionRuns);
    QFETCH(bool, motionComposes);
    QFETCH(bool, transitionComposes);
    auto c = startedControl();
    c->setLogoEnable(true);
    c->setLogoSpeed(motion);
    c->setBgSpeed(bgSpeed);
    c->setBgEffect(0); // never ends, so it keeps running
    if (transitionRuns)
        c->setBgEnabled(true);
    // Differences are compared because the setters above may have composed frames of their own.
    long long frames = c->frameCount();
    c->MotionTick();
    QCOMPARE(c->frameCount() - frames, motionComposes ? 1 : 0);
    frames = c->frameCount();
    c->TransitionTick();
    QCOMPARE(c->frameCount() - frames, transitionComposes ? 1 : 0);
}

void TestBackgroundLayer::videoVariantRedrawsNextAndComposesWhileStill()
{
    VideoLikeLayer v;
    v.resize(30, 20);
    v.StartUp();
    v.setBgColor(Qt::blue);
    // The logo controls keep the old next surface on a colour write, as
    // bg2PictureShownOnlyWhenTransitionStarts shows. This variant redraws it.
    QCOMPARE(v.NextSurface().image().pixel(0, 0), qRgb(0, 0, 255));
    v.setBgSpeed(500); // slower than the motion timer
    v.setBgEnabled(true);
    long long frames = v.frameCount();
    v.TransitionTick();
    QCOMPARE(v.frameCount() - frames, 1); // motion off: every tick composes
    // With motion on, the 500 ms transition is slower than the 100 ms motion timer, so its ticks
    // leave the drawing to the motion tick.
    v.setMotion(true);
    frames = v.frameCount();
    v.TransitionTick();
    QCOMPARE(v.frameCount() - frames, 0);
    v.MotionTick();
    QCOMPARE(v.steps, 1);
    QCOMPARE(v.frameCount() - frames, 1);
    QCOMPARE(v.MotionTimer().interval(), 100);
    v.setInterval(40);
    // The new interval reaches the timer while it runs and must not stop it.
    QCOMPARE(v.MotionTimer().interval(), 40);
    QVERIFY(v.MotionTimer().running());
}

void TestBackgroundLayer::faceShowsLastComposedFrame()
{
    auto c = startedControl(60, 40);
    c->setLogo(pattern(10, 10, 8));
    c->show();
    QVERIFY(QTest::qWaitForWindowExposed(c.get()));
    // The grabbed picture may have another pixel format, so it is converted before whole images
    // are compared. The size check expects one image pixel per widget pixel.
    const QImage face = c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(face.size(), QSize(60, 40));
    QVERIFY(face == c->ScreenSurface().image());
    QCOMPARE(face.pixel(3, 3), pattern(10, 10, 8).pixel(3, 3));
    QCOMPARE(face.pixel(30, 30), qRgb(255, 0, 0));
}

void TestBackgroundLayer::surfacesFollowResizeOnColourWrite()
{
    auto c = startedControl(40, 30);
    c->setBg2Image(pattern(80, 60, 6));
    c->setBg2AutoSize(true);
    c->setBgEffect(1);
    c->setBgEnabled(true);
    c->TransitionTick();
    // The resize comes after the transition has ended, so no tick has to cope with surfaces of the
    // old size.
    c->resize(80, 60);
    QCOMPARE(c->ScreenSurface().width(), 40); // nothing follows until redrawn
    c->setBgColor(Qt::blue);
    // All four surfaces must be remade together, since copying between different sizes would leave
    // parts unfilled.
    for (const TSurface* s :
         {&c->ScreenSurface(), &c->FrameSurface(), &c->BackgroundSurface(), &c->NextSurface()})
        QCOMPARE(s->image().size(), QSize(80, 60));
    // The remade next surface holds the second picture again, not black.
    QCOMPARE(c->NextSurface().image().pixel(70, 50), pattern(80, 60, 6).pixel(70, 50));
    // The background is not visible, so the screen shows the plain new colour.
    QCOMPARE(c->ScreenSurface().image().pixel(70, 50), qRgb(0, 0, 255));
}

void TestBackgroundLayer::swatchStretchesOverTheSurface_data()
{
    QTest::addColumn<QImage>("swatch");
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("right");
    // A swatch of a single colour and one of two colours are both tried, so a shortcut for the
    // plain case has to give the same result as stretching.
    QImage one(10, 10, QImage::Format_RGB32);
    one.fill(qRgb(10, 200, 30));
    QTest::addRow("one colour") << one << qRgb(10, 200, 30) << qRgb(10, 200, 30);
    // Only the top-left 10 x 10 pixels are stretched: what lies beyond them
    // neither counts as a second colour nor shows.
    QImage wide(12, 10, QImage::Format_RGB32);
    wide.fill(qRgb(10, 200, 30));
    wide.setPixel(11, 9, qRgb(255, 255, 255));
    QTest::addRow("one colour in the part") << wide << qRgb(10, 200, 30) << qRgb(10, 200, 30);
    QImage halves(10, 10, QImage::Format_RGB32);
    halves.fill(qRgb(200, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 5; x < 10; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 200));
    QTest::addRow("two halves") << halves << qRgb(200, 0, 0) << qRgb(0, 0, 200);
}

void TestBackgroundLayer::swatchStretchesOverTheSurface()
{
    QFETCH(QImage, swatch);
    QFETCH(QRgb, left);
    QFETCH(QRgb, right);
    TSurface surface;
    surface.setSize(40, 20);
    surface.fillFromSwatch(swatch);
    const QImage& image = surface.image();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The border must be sharp: a smooth scaling would mix red and blue around columns 19
            // and 20 and fail here.
            const QRgb expected = x < 20 ? left : right;
            // The comparison is written out so that a failure names the first wrong pixel, with
            // both colours in hexadecimal.
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
}

// The controls are widgets, which need a QApplication before the first one is made. This macro
// creates it when the test is built with Qt Widgets.
QTEST_MAIN(TestBackgroundLayer)
#include "tst_backgroundlayer.moc"
