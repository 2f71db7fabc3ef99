// The floating video preview: opening and replacing clips, looping, the
// window's size and position, and the float step.
#include "platform/errors.h"
#include "preview/videofloat.h"
#include "tests/testsupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// A clip whose every frame is one flat colour, so any pixel of the picture
// tells which clip is showing.
QString writeFlatClip(const QString& path, const QColor& colour, int frames = 5,
                      AviCodec codec = AviCodec::Rgb24)
{
    // At 25 frames a second each frame lasts 40 ms, so the default clip of 5 frames runs 200 ms.
    // The tests choose their advance() steps from these figures.
    return writeAvi(path, 160, 120, frames, 25, codec, [colour](int, int, int) { return colour; });
}

// A control as the Video page places it: 241 x 169, black, started up.
struct Preview {
    TVideoFloat control;
    Preview()
    {
        control.resize(241, 169);
        control.setBgColor(Qt::black);
        // With the manual clock the clip moves on when a test calls advance(), so positions and
        // frames do not depend on how fast the machine is.
        control.VideoPlayer().setManualClock(true);
        control.StartUp();
    }
    void play(const QString& file)
    {
        // The file goes first, so the size and position writes below reach a clip that is already
        // open. They centre the window: (241 - 80) / 2 gives 80 and (169 - 60) / 2 gives 54, both
        // rounded down.
        control.setVideoFile(file);
        control.setVideoWidth(80);
        control.setVideoHeight(60);
        control.setVideoLeft(80);
        control.setVideoTop(54);
    }
    QImage grab() { return control.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

// Most tests drive the control by hand: advance() moves the clip, MotionTick() moves the window,
// and processEvents() delivers the notices the player sends when a clip completes or is stopped. A
// notice arrives later than the event it reports, so the tests check the state both before and
// after the events are processed.
class TestVideoFloat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialState();
    void framesAppearAtTheWrittenSizeAndPosition_data();
    void framesAppearAtTheWrittenSizeAndPosition();
    void opensAtTheInitialSizeBeforeTheSizeIsWritten();
    void badFileRaisesAndShowsNothing_data();
    void badFileRaisesAndShowsNothing();
    void loopsOnEveryCompletion();
    void loopsOnTheWallClock();
    void replacingAPlayingClipDoesNotRestartTheOldOne();
    void writingTheSameFileRestartsIt();
    void emptyFileStopsClosesAndHides();
    void sizeWhileNothingIsOpenMovesOnlyThePanel();
    void visibleHidesTheWindowWhilePlaying();
    void floatSequence();
    void floatIgnoresVideoLeftAndTop();
    void stepsBelowOneBecomeOne_data();
    void stepsBelowOneBecomeOne();
    void speedAndEnableDriveTheMotionTimer();
    void transitionTicksComposeWhileTheVideoStandsStill();
};

void TestVideoFloat::initialState()
{
    TVideoFloat control;
    QVERIFY(control.VideoFile().isEmpty());
    QCOMPARE(control.VideoEnable(), false);
    QCOMPARE(control.VideoVisible(), true);
    QCOMPARE(control.VideoWidth(), 320);
    QCOMPARE(control.VideoHeight(), 240);
    QCOMPARE(control.VideoLeft(), 0);
    QCOMPARE(control.VideoTop(), 0);
    QCOMPARE(control.VideoStepX(), 1);
    QCOMPARE(control.VideoStepY(), 1);
    QCOMPARE(control.VideoSpeed(), 100);
    // The default background is red, as are many of the test clips; Preview therefore sets black,
    // so that a red pixel can come from the clip alone.
    QCOMPARE(control.BgColor(), QColor(255, 0, 0));
    QCOMPARE(control.Playing(), false);
    QCOMPARE(control.StepDX(), 1);
    QCOMPARE(control.StepDY(), 1);
    // The panel is hidden although VideoVisible is true, because no clip is open.
    QVERIFY(control.VideoPanel()->isHidden());
    QCOMPARE(control.VideoPanel()->geometry(), QRect(0, 0, 320, 240));
    QVERIFY(!control.VideoPlayer().isOpen());
    QVERIFY(!control.playerEnabled());
    QCOMPARE(control.MotionTimer().interval(), 100);
    QVERIFY(!control.MotionTimer().enabled());
}

void TestVideoFloat::framesAppearAtTheWrittenSizeAndPosition_data()
{
    QTest::addColumn<int>("codec");
    QTest::addRow("mjpeg") << int(AviCodec::Mjpeg);
    QTest::addRow("rgb24") << int(AviCodec::Rgb24);
    QTest::addRow("pal8") << int(AviCodec::Pal8);
}

void TestVideoFloat::framesAppearAtTheWrittenSizeAndPosition()
{
    QFETCH(int, codec);
    TestEnvironment env;
    const QString clip =
        writeAvi(env.file(QStringLiteral("clip.avi")), 160, 120, 5, 25, AviCodec(codec),
                 [](int, int x, int y) {
                     // The left half is orange, the right half blue above and green below. Shown
                     // at half size, the borders fall at x = 40 and y = 30 of the panel, and the
                     // samples below lie well inside each field.
                     return x < 80 ? QColor(255, 102, 0)
                                   : (y < 60 ? QColor(51, 0, 255) : QColor(0, 204, 51));
                 });
    Preview p;
    p.play(clip);
    QVERIFY(p.control.Playing());
    QVERIFY(!p.control.VideoPanel()->isHidden());
    QCOMPARE(p.control.VideoPanel()->geometry(), QRect(80, 54, 80, 60));
    // The display rectangle is relative to the panel, so it starts at 0, 0 while the panel itself
    // stands at 80, 54.
    QCOMPARE(p.control.VideoPlayer().displayRect(), QRect(0, 0, 80, 60));
    QCOMPARE(p.control.VideoPlayer().display(), p.control.VideoPanel());

    // A few frames on, the decoder delivers them at the window's size.
    p.control.VideoPlayer().advance(80);
    QCOMPARE(p.control.VideoPlayer().currentFrame().size(), QSize(80, 60));
    const QImage shot = p.grab();
    // MJPEG is lossy and needs the wider tolerance. The edge pixels get 16 more on top of either
    // value.
    const int tol = AviCodec(codec) == AviCodec::Mjpeg ? 28 : 8;
    QVERIFY(test::colourNear(shot.pixel(80 + 20, 54 + 30), QColor(255, 102, 0), tol));
    QVERIFY(test::colourNear(shot.pixel(80 + 60, 54 + 15), QColor(51, 0, 255), tol));
    QVERIFY(test::colourNear(shot.pixel(80 + 60, 54 + 45), QColor(0, 204, 51), tol));
    // The window's edges, inside and out; the black background around it.
    QVERIFY(test::colourNear(shot.pixel(80, 54), QColor(255, 102, 0), tol + 16));
    // The last pixel inside is 80 + 80 - 1 = 159 across and 54 + 60 - 1 = 113 down. The four
    // pixels after it lie one step outside the left, top, right and bottom edges and must be
    // exactly black.
    QVERIFY(test::colourNear(shot.pixel(159, 113), QColor(0, 204, 51), tol + 16));
    QCOMPARE(QColor(shot.pixel(79, 54)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(80, 53)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(160, 113)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(159, 114)), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(Qt::black));
}

void TestVideoFloat::opensAtTheInitialSizeBeforeTheSizeIsWritten()
{
    TestEnvironment env;
    TVideoFloat control;
    control.resize(241, 169);
    control.VideoPlayer().setManualClock(true);
    control.setVideoFile(writeFlatClip(env.file(QStringLiteral("a.avi")), Qt::red));
    // StartUp() was not called and no size was written, so the panel has its default size, even
    // though that is larger than the control.
    QCOMPARE(control.VideoPanel()->size(), QSize(320, 240));
    QCOMPARE(control.VideoPlayer().displayRect(), QRect(0, 0, 320, 240));
    // The write composed the first frame early.
    QVERIFY(!control.NeedsInit());
    control.setVideoWidth(100);
    QCOMPARE(control.VideoPanel()->size(), QSize(100, 240));
    QCOMPARE(control.VideoPlayer().displayRect(), QRect(0, 0, 100, 240));
    // The picture follows at once, not only with the next decoded frame.
    QCOMPARE(control.VideoPlayer().currentFrame().size(), QSize(100, 240));
}

void TestVideoFloat::badFileRaisesAndShowsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("missing") << QByteArray();
    QTest::addRow("text") << QByteArray("no video here\r\n");
    // One frame of 64 x 48 at three bytes a pixel takes 9216 bytes, so the first 200 bytes of the
    // file cannot hold even one.
    QTest::addRow("truncated") << makeAvi(64, 48, 5, 25, AviCodec::Rgb24).left(200);
}

void TestVideoFloat::badFileRaisesAndShowsNothing()
{
    QFETCH(QByteArray, content);
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("bad.avi"));
    // The row with empty content writes no file, which makes it the case of a path that does not
    // exist.
    if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    Preview p;
    const long long frames = p.control.frameCount();
    QVERIFY_THROWS_EXCEPTION(TError, p.control.setVideoFile(path));
    // The failed write still stores the name, and the player stays enabled with it. The failure
    // shows in Playing(), the hidden panel and the closed player, and no frame is composed.
    QCOMPARE(p.control.VideoFile(), path);
    QCOMPARE(p.control.Playing(), false);
    QVERIFY(p.control.VideoPanel()->isHidden());
    QCOMPARE(p.control.playerFileName(), path);
    QVERIFY(p.control.playerEnabled());
    QVERIFY(!p.control.VideoPlayer().isOpen());
    QCOMPARE(p.control.frameCount(), frames);
}

void TestVideoFloat::loopsOnEveryCompletion()
{
    TestEnvironment env;
    Preview p;
    p.play(writeFlatClip(env.file(QStringLiteral("a.avi")), Qt::red));
    TVideoPlayer& player = p.control.VideoPlayer();
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    for (int round = 1; round <= 3; ++round) {
        // Half of the 200 ms clip, so it must still be playing; the second step reaches the end.
        player.advance(100);
        QVERIFY(player.isPlaying());
        player.advance(100);
        // The clip stands still at its end until the event loop delivers the notice. The restart
        // happens in answer to that notice, which is why it is checked after processEvents().
        QVERIFY(!player.isPlaying());
        QCoreApplication::processEvents();
        QCOMPARE(notices.count(), round);
        QCOMPARE(p.control.restartCount(), round);
        QVERIFY(player.isPlaying());
        QCOMPARE(player.position(), qint64(0));
    }
    // Nothing else is pending: no further notice, no further restart.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(notices.count(), 3);
    QCOMPARE(p.control.restartCount(), 3);
}

void TestVideoFloat::loopsOnTheWallClock()
{
    TestEnvironment env;
    // Preview is not used here because it switches the player to the manual clock.
    TVideoFloat control;
    control.resize(241, 169);
    control.setVideoFile(writeFlatClip(env.file(QStringLiteral("a.avi")), Qt::red, 3));
    // The clip runs 3 x 40 = 120 ms, so two restarts need about a quarter of a second; the long
    // limit is there for slow machines. The macro keeps the event loop running while it waits,
    // which the notices need.
    QTRY_VERIFY_WITH_TIMEOUT(control.restartCount() >= 2, 10000);
    QVERIFY(control.VideoPlayer().isOpen());
    QVERIFY(control.Playing());
}

void TestVideoFloat::replacingAPlayingClipDoesNotRestartTheOldOne()
{
    TestEnvironment env;
    Preview p;
    const QString red = writeFlatClip(env.file(QStringLiteral("red.avi")), Qt::red);
    const QString blue = writeFlatClip(env.file(QStringLiteral("blue.avi")), Qt::blue, 10);
    p.play(red);
    TVideoPlayer& player = p.control.VideoPlayer();
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    // Stops at 80 of 200 ms, so that the red clip is replaced while it plays and its notice says
    // aborted, not completed.
    player.advance(80);
    p.control.setVideoFile(blue);
    QCOMPARE(player.fileName(), blue);
    player.advance(40);
    // The aborted notice of the red clip arrives while the blue one plays.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).value<TVideoPlayer::Notify>(), TVideoPlayer::Notify::Aborted);
    QCOMPARE(p.control.restartCount(), 0);
    QCOMPARE(player.fileName(), blue);
    QVERIFY(player.isPlaying());
    // Still at 40 ms: had the late notice been taken for a completion, the blue clip would be back
    // at 0.
    QCOMPARE(player.position(), qint64(40));
    QVERIFY(test::colourNear(player.currentFrame().pixel(10, 10), Qt::blue, 8));
    // The middle of the window: 80 + 40 = 120 and 54 + 30 = 84.
    QVERIFY(test::colourNear(p.grab().pixel(120, 84), Qt::blue, 8));
    // The blue clip runs to its end and loops once, no more.
    player.advance(400);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The blue clip lasts 10 x 40 = 400 ms and stood at 40, so the step of 400 carried it past its
    // end. However far the step overshoots, it counts as one completion.
    QCOMPARE(p.control.restartCount(), 1);
    QCOMPARE(player.fileName(), blue);
}

void TestVideoFloat::writingTheSameFileRestartsIt()
{
    TestEnvironment env;
    Preview p;
    const QString clip = writeFlatClip(env.file(QStringLiteral("a.avi")), Qt::red, 10);
    p.play(clip);
    TVideoPlayer& player = p.control.VideoPlayer();
    player.advance(160);
    QCOMPARE(player.position(), qint64(160));
    // Writing an unchanged name is not ignored: the clip is opened again from the start.
    p.control.setVideoFile(clip);
    QCOMPARE(player.position(), qint64(0));
    QVERIFY(player.isPlaying());
    QVERIFY(p.control.Playing());
    // The size the window had stays; the new display rectangle follows it.
    QCOMPARE(p.control.VideoPanel()->geometry(), QRect(80, 54, 80, 60));
    QCOMPARE(player.displayRect(), QRect(0, 0, 80, 60));
    QCoreApplication::processEvents();
    // The restart count covers loops after a completion. Neither the write itself nor the notice
    // of the stopped playback may raise it.
    QCOMPARE(p.control.restartCount(), 0);
}

void TestVideoFloat::emptyFileStopsClosesAndHides()
{
    TestEnvironment env;
    Preview p;
    p.play(writeFlatClip(env.file(QStringLiteral("a.avi")), Qt::red));
    TVideoPlayer& player = p.control.VideoPlayer();
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    p.control.setVideoFile(QString());
    QCOMPARE(p.control.Playing(), false);
    QVERIFY(!player.isOpen());
    QVERIFY(p.control.VideoPanel()->isHidden());
    // An empty name disables the player, whereas a name that fails to open leaves it enabled.
    QVERIFY(!p.control.playerEnabled());
    QVERIFY(p.control.playerFileName().isEmpty());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The stop's notice came and restarted nothing.
    QCOMPARE(notices.count(), 1);
    QCOMPARE(p.control.restartCount(), 0);
    QVERIFY(!player.isOpen());
    QCOMPARE(QColor(p.grab().pixel(120, 84)), QColor(Qt::black));
}

void TestVideoFloat::sizeWhileNothingIsOpenMovesOnlyThePanel()
{
    TVideoFloat control;
    control.setVideoWidth(50);
    control.setVideoHeight(40);
    control.setVideoLeft(7);
    control.setVideoTop(9);
    QCOMPARE(control.VideoPanel()->geometry(), QRect(7, 9, 50, 40));
    QVERIFY(control.VideoPanel()->isHidden());
    // The player has neither a rectangle nor a display while no clip is open. The panel keeps the
    // size, and a clip opened later takes it from there.
    QVERIFY(control.VideoPlayer().displayRect().isNull());
    QCOMPARE(control.VideoPlayer().display(), nullptr);
}

void TestVideoFloat::visibleHidesTheWindowWhilePlaying()
{
    TestEnvironment env;
    Preview p;
    p.play(writeFlatClip(env.file(QStringLiteral("a.avi")), Qt::red, 10));
    p.control.setVideoVisible(false);
    QVERIFY(p.control.VideoPanel()->isHidden());
    // Hiding the window does not pause the clip; its position goes on to 40 ms while the grab
    // shows the background.
    QVERIFY(p.control.VideoPlayer().isPlaying());
    p.control.VideoPlayer().advance(40);
    QCOMPARE(p.control.VideoPlayer().position(), qint64(40));
    QCOMPARE(QColor(p.grab().pixel(120, 84)), QColor(Qt::black));
    p.control.setVideoVisible(true);
    QVERIFY(!p.control.VideoPanel()->isHidden());
    QVERIFY(test::colourNear(p.grab().pixel(120, 84), Qt::red, 8));
    // With nothing open it shows as an empty panel.
    p.control.setVideoFile(QString());
    // The empty file has hidden the panel, and writing true is enough to show it again without a
    // clip.
    p.control.setVideoVisible(true);
    QVERIFY(!p.control.VideoPanel()->isHidden());
    QVERIFY(p.control.VideoPlayer().displayRect().isNull());
}

void TestVideoFloat::floatSequence()
{
    TVideoFloat control;
    control.resize(241, 169);
    control.StartUp();
    control.setVideoWidth(100);
    control.setVideoHeight(80);
    // Ticks are called by hand below and no events are processed in the loop, so each pass makes
    // exactly one step.
    control.setVideoEnable(true);
    QVector<int> lefts, tops;
    // The window has 241 - 100 = 141 pixels to move across and 169 - 80 = 89 down. A full trip
    // there and back takes 282 ticks across and 178 down, so 300 ticks cover both and the start of
    // the next trip.
    for (int i = 0; i < 300; ++i) {
        control.MotionTick();
        lefts << control.VideoPanel()->x();
        tops << control.VideoPanel()->y();
        QCOMPARE(control.VideoX(), lefts.last());
        QCOMPARE(control.VideoY(), tops.last());
    }
    for (int i = 0; i < 141; ++i)
        QCOMPARE(lefts[i], i + 1);
    // The window touches the far edge at 141 for one tick and turns, so the next value is 140. It
    // then runs down to 0 at tick index 281, and index 282 gives 1 again.
    for (int i = 0; i <= 140; ++i)
        QCOMPARE(lefts[141 + i], 140 - i);
    QCOMPARE(lefts[282], 1);
    for (int i = 0; i < 89; ++i)
        QCOMPARE(tops[i], i + 1);
    // The same turn downwards: 89 is reached at index 88, 88 follows, 0 comes at index 177 and 1
    // at index 178.
    for (int i = 0; i <= 88; ++i)
        QCOMPARE(tops[89 + i], 88 - i);
    QCOMPARE(tops[178], 1);
    // Stopping leaves the window where the last tick put it.
    control.setVideoEnable(false);
    QCOMPARE(control.VideoPanel()->pos(), QPoint(lefts.last(), tops.last()));
}

void TestVideoFloat::floatIgnoresVideoLeftAndTop()
{
    TVideoFloat control;
    control.resize(241, 169);
    control.StartUp();
    control.setVideoWidth(100);
    control.setVideoHeight(80);
    control.setVideoLeft(50);
    control.setVideoTop(40);
    QCOMPARE(control.VideoPanel()->pos(), QPoint(50, 40));
    control.setVideoEnable(true);
    control.MotionTick();
    // The motion keeps its own position, which starts at 0, 0; the first tick leads to 1, 1 and
    // not to 51, 41.
    QCOMPARE(control.VideoPanel()->pos(), QPoint(1, 1));
    // Before the first composition a tick does nothing.
    TVideoFloat fresh;
    // This control has had neither StartUp() nor a clip, so nothing has been composed yet, and the
    // tick must leave both position and panel alone.
    fresh.setVideoEnable(true);
    fresh.MotionTick();
    QCOMPARE(fresh.VideoX(), 0);
    QCOMPARE(fresh.VideoPanel()->pos(), QPoint(0, 0));
}

void TestVideoFloat::stepsBelowOneBecomeOne_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");
    QTest::addRow("zero") << 0 << 1;
    QTest::addRow("negative") << -5 << 1;
    QTest::addRow("three") << 3 << 3;
}

void TestVideoFloat::stepsBelowOneBecomeOne()
{
    QFETCH(int, written);
    QFETCH(int, stored);
    TVideoFloat control;
    control.resize(241, 169);
    control.StartUp();
    control.setVideoWidth(241);
    control.setVideoHeight(169);
    // A window as large as the control reverses on every tick: now leftward.
    control.setVideoEnable(true);
    control.MotionTick();
    // The window leaves no room to move (241 - 241 = 0), so the first tick already turns the
    // direction. This sets up a negative step for the writes below.
    QCOMPARE(control.StepDX(), -1);
    control.setVideoStepX(written);
    control.setVideoStepY(written);
    QCOMPARE(control.VideoStepX(), stored);
    QCOMPARE(control.VideoStepY(), stored);
    // A write replaces the size of the step and keeps its direction: 3 gives -3 here. The sign of
    // the written value does not count, so -5 is stored as 1 and gives -1.
    QCOMPARE(control.StepDX(), -stored);
    QCOMPARE(control.StepDY(), -stored);
}

void TestVideoFloat::speedAndEnableDriveTheMotionTimer()
{
    TVideoFloat control;
    control.setVideoSpeed(40);
    QCOMPARE(control.MotionTimer().interval(), 40);
    // Writing the speed sets the interval without starting the timer; VideoEnable alone switches
    // it on and off, and the interval stays at 40.
    QVERIFY(!control.MotionTimer().enabled());
    control.setVideoEnable(true);
    QVERIFY(control.MotionTimer().enabled());
    QCOMPARE(control.MotionTimer().interval(), 40);
    control.setVideoEnable(false);
    QVERIFY(!control.MotionTimer().enabled());
}

void TestVideoFloat::transitionTicksComposeWhileTheVideoStandsStill()
{
    TVideoFloat control;
    control.resize(60, 40);
    control.StartUp();
    control.setBgSpeed(200); // slower than the motion interval of 100
    control.setBgEffect(2);
    control.setBgEnabled(true);
    // StartUp() may already have composed frames, so the test counts from here.
    const long long before = control.frameCount();
    control.TransitionTick();
    QCOMPARE(control.frameCount(), before + 1);
    // Moving, the motion timer composes instead.
    control.setVideoEnable(true);
    control.TransitionTick();
    // The count stays where the first tick left it, because a transition tick composes nothing
    // while the video moves.
    QCOMPARE(control.frameCount(), before + 1);
    // A colour write redraws the incoming background as well.
    control.setBgColor(QColor(0, 0, 255));
    // Samples the middle of the 60 x 40 surface. No tick comes between the colour write and this
    // check, so the write itself must have redrawn it.
    QCOMPARE(control.NextSurface().image().pixelColor(30, 20), QColor(0, 0, 255));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestVideoFloat)
#include "tst_videofloat.moc"
