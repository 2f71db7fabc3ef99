// The video player: opening, errors, frames in the display window, the clock
// and the completion notice.
#include "platform/errors.h"
#include "platform/video/clipopenedahead.h"
#include "platform/video/videoplayer.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <sys/stat.h>

#include <thread>

using namespace tlm;
using namespace tlm::test;

// Checks TVideoPlayer by playing small clips written for the purpose and reading back pixels,
// position, counters and notices. A frame's top left quarter carries its number as a colour, so
// one look at a picture tells both that it is drawn properly and which frame it is. Tests that
// need exact times switch to the manual clock after opening and move it with advance(), so a slow
// machine cannot change the result. Notices are queued, so events must be processed before the
// signal spy is read. The declaration below lets the codec be a column of the test tables.
Q_DECLARE_METATYPE(tlm::test::AviCodec)

namespace {

// Top left changes with the frame; the other quarters stay: orange, violet
// blue and white. Every channel is a multiple of 51, so palette clips carry
// the colours exactly.
const QColor kFrameColours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                QColor(255, 255, 0), QColor(0, 255, 255)};
// The three fixed quarters tell the directions apart: a mirrored or flipped frame puts the wrong
// colour at a sampled point. Swapped red and blue channels show too, as orange would come out as
// (0, 102, 255).
const QColor kOrange(255, 102, 0);
const QColor kViolet(51, 0, 255);
const QColor kWhite(255, 255, 255);

// Gives the colour of pixel (x, y) of a w x h frame. For 64 x 48 the left half is x 0 to 31 and
// the top half y 0 to 23. The frame number wraps at five, so in a longer clip frame 10 looks like
// frames 0 and 5.
QColor quarters(int frame, int x, int y, int w, int h)
{
    const bool right = x >= w / 2;
    const bool bottom = y >= h / 2;
    if (!right && !bottom)
        return kFrameColours[frame % 5];
    if (right && !bottom)
        return kOrange;
    return right ? kWhite : kViolet;
}

// With the defaults a clip has five frames at 25 a second: frame n shows from 40 * n ms on, and
// the whole lasts 200 ms. The steps of 40, 80 and 200 ms in the tests below rest on this. Returns
// the path, ready for open().
QString writeClip(const QString& path, AviCodec codec, int w = 64, int h = 48, int frames = 5)
{
    return writeAvi(path, w, h, frames, 25, codec,
                    [w, h](int f, int x, int y) { return quarters(f, x, y, w, h); });
}

// How far a channel may be off. Motion JPEG loses colour detail when it compresses, the other
// codecs keep the stored values, so they get a much tighter limit.
int tolerance(AviCodec codec)
{
    return codec == AviCodec::Mjpeg ? 24 : 6;
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// Samples the middle of each quarter of `image` inside `area`.
void checkQuarters(const QImage& image, const QRect& area, int frame, int tol)
{
    // A quarter of the width and height lands in the middle of the top left quarter, three times
    // as much in the middle of the opposite one. For the rectangle (20, 10) of 80 x 60 the steps
    // are 20 and 15, and the points (40, 25), (80, 25), (40, 55) and (80, 55). Staying away from
    // the edges keeps blur from scaling or compression out of the samples.
    const int qw = area.width() / 4;
    const int qh = area.height() / 4;
    const QPoint points[] = {area.topLeft() + QPoint(qw, qh), area.topLeft() + QPoint(3 * qw, qh),
                             area.topLeft() + QPoint(qw, 3 * qh),
                             area.topLeft() + QPoint(3 * qw, 3 * qh)};
    // In the order of the points: top left, top right, bottom left, bottom right. The two arrays
    // must be changed together.
    const QColor expected[] = {kFrameColours[frame % 5], kOrange, kViolet, kWhite};
    for (int i = 0; i < 4; ++i) {
        const QRgb c = image.pixel(points[i]);
        // A failed check marks the test as failed but returns from this helper only; the calling
        // test runs on with its next line.
        QVERIFY2(
            test::colourNear(c, expected[i], tol),
            qPrintable(
                QStringLiteral("quarter %1 of frame %2 is %3").arg(i).arg(frame).arg(describe(c))));
    }
}

} // namespace

class TestVideoPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codecs_data();
    void opensAndShowsTheFirstFrame_data() { codecs_data(); }
    void opensAndShowsTheFirstFrame();
    void playsAClipOpenedAhead_data() { codecs_data(); }
    void playsAClipOpenedAhead();
    void clipOpenedAheadIsGivenOnce();
    void paintsIntoTheDisplayRectangle_data() { codecs_data(); }
    void paintsIntoTheDisplayRectangle();
    void badFilesAreRefusedWithTheirCause_data();
    void badFilesAreRefusedWithTheirCause();
    void onlyLocalFilesAreRead_data();
    void onlyLocalFilesAreRead();
    void manualClockStepsFrameByFrame_data() { codecs_data(); }
    void manualClockStepsFrameByFrame();
    void rewindsAtTheEndWithTheSameColours_data() { codecs_data(); }
    void rewindsAtTheEndWithTheSameColours();
    void stepsWhileStopped();
    void clipCutInItsFramesPlaysWhatItHas();
    void stopRaisesAnAbortedNotice();
    void playWhilePlayingDoesNothing();
    void playWithoutAClipRaises();
    void closeForgetsTheDisplay();
    void framesFollowANewDisplaySize();
    void hugeDisplayRectangleDecodesABoundedFrame_data();
    void hugeDisplayRectangleDecodesABoundedFrame();
    void playsOnTheWallClockToTheEnd();
};

void TestVideoPlayer::codecs_data()
{
    QTest::addColumn<AviCodec>("codec");
    QTest::addRow("mjpeg") << AviCodec::Mjpeg;
    QTest::addRow("rgb24") << AviCodec::Rgb24;
    QTest::addRow("pal8") << AviCodec::Pal8;
    QTest::addRow("pal8 changing") << AviCodec::Pal8Changing;
    QTest::addRow("rle8") << AviCodec::Rle8;
}

void TestVideoPlayer::opensAndShowsTheFirstFrame()
{
    QFETCH(AviCodec, codec);
    TestEnvironment env;
    TVideoPlayer player;
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), codec));
    QVERIFY(player.isOpen());
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.videoSize(), QSize(64, 48));
    // Five frames of 40 ms. The position stays at 0 because opening does not start the clock.
    QCOMPARE(player.length(), qint64(200));
    QCOMPARE(player.position(), qint64(0));
    QCOMPARE(player.frameRate(), 25.0);
    // The first picture is there right after open(), without play(). No display rectangle is set,
    // so it has the clip's own size.
    const QImage frame = player.currentFrame();
    QCOMPARE(frame.size(), QSize(64, 48));
    checkQuarters(frame, frame.rect(), 0, tolerance(codec));
}

void TestVideoPlayer::playsAClipOpenedAhead()
{
    QFETCH(AviCodec, codec);
    TestEnvironment env;
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")), codec);
    TClipOpenedAhead ahead;
    std::thread opener([&ahead, &clip] { ahead.open(clip); });
    opener.join();
    TVideoDecoder decoder;
    QVERIFY(ahead.take(clip, decoder));
    QVERIFY(decoder.isOpen());
    TVideoPlayer player;
    player.setManualClock(true);
    player.open(clip, std::move(decoder));
    QVERIFY(player.isOpen());
    QCOMPARE(player.fileName(), clip);
    QCOMPARE(player.videoSize(), QSize(64, 48));
    QCOMPARE(player.length(), qint64(200));
    // The first frame is the clip's first, as if the player had opened it.
    checkQuarters(player.currentFrame(), QRect(0, 0, 64, 48), 0, tolerance(codec));
    player.play();
    player.advance(40);
    checkQuarters(player.currentFrame(), QRect(0, 0, 64, 48), 1, tolerance(codec));
}

void TestVideoPlayer::clipOpenedAheadIsGivenOnce()
{
    TestEnvironment env;
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Rgb24);
    TClipOpenedAhead ahead;
    TVideoDecoder decoder;
    // Nothing opened yet, or another file: the check opens its own.
    QVERIFY(!ahead.take(clip, decoder));
    ahead.open(clip);
    QVERIFY(!ahead.take(env.file(QStringLiteral("other.avi")), decoder));
    QVERIFY(!decoder.isOpen());
    QVERIFY(ahead.take(clip, decoder));
    QVERIFY(decoder.isOpen());
    QVERIFY(!ahead.take(clip, decoder));

    // A clip that does not open is refused with the cause the check gives.
    const QString missing = env.file(QStringLiteral("missing.avi"));
    QString cause;
    try {
        TVideoDecoder().open(missing);
    } catch (const TError& e) {
        cause = e.message();
    }
    QVERIFY(!cause.isEmpty());
    ahead.open(missing);
    TVideoDecoder none;
    QVERIFY_THROWS_EXCEPTION(TError, ahead.take(missing, none));
    ahead.open(missing);
    try {
        ahead.take(missing, none);
        QFAIL("the failure was not raised");
    } catch (const TError& e) {
        QCOMPARE(e.message(), cause);
    }
    QVERIFY(!none.isOpen());
    // Raised once: afterwards the check is its own.
    QVERIFY(!ahead.take(missing, none));
}

void TestVideoPlayer::paintsIntoTheDisplayRectangle()
{
    QFETCH(AviCodec, codec);
    TestEnvironment env;
    QWidget window;
    window.resize(200, 150);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    window.setPalette(pal);
    // Declared after the window and so destroyed before it: the player does not outlive the widget
    // it draws in.
    TVideoPlayer player;
    // The clip is twice the size of the rectangle in both directions, so the picture has to be
    // scaled down by half.
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), codec, 160, 120));
    player.setDisplay(&window);
    const QRect rect(20, 10, 80, 60);
    player.setDisplayRect(rect);
    QCOMPARE(player.display(), &window);
    QCOMPARE(player.displayRect(), rect);

    // grab() draws the widget into a pixmap without showing it on a screen, so what the player
    // paints ends up in the picture along with the window's background.
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Scaling blurs the quarter edges a little; the middles are flat.
    checkQuarters(shot, rect, 0, tolerance(codec) + 4);
    QCOMPARE(QColor(shot.pixel(5, 5)), QColor(10, 20, 30));
    QCOMPARE(QColor(shot.pixel(150, 100)), QColor(10, 20, 30));
    // QRect's right() and bottom() are the last column and row inside, here 99 and 69. So (100,
    // 70) must still be background while (99, 69), checked next, belongs to the clip's white
    // quarter: together they pin the corner to the pixel.
    QCOMPARE(QColor(shot.pixel(rect.right() + 1, rect.bottom() + 1)), QColor(10, 20, 30));
    QVERIFY(!test::colourNear(shot.pixel(rect.right(), rect.bottom()), QColor(10, 20, 30), 20));
}

void TestVideoPlayer::badFilesAreRefusedWithTheirCause_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QByteArray clip = makeAvi(32, 24, 3, 25, AviCodec::Rgb24);
    const QString noVideo =
        QStringLiteral("no video stream in it can be read: the file is damaged or not a video");
    QTest::addRow("missing") << "missing.avi" << QByteArray() << "no such file";
    QTest::addRow("text") << "text.avi" << QByteArray("This is not a video at all.\r\n") << noVideo;
    QTest::addRow("empty") << "empty.avi" << QByteArray("") << "the file is empty";
    QTest::addRow("truncated header") << "cut.avi" << clip.left(120) << "";
    QTest::addRow("truncated before the first frame")
        << "cut2.avi" << clip.left(clip.indexOf("movi") + 4) << "";
    QTest::addRow("sound only") << "sound.avi" << makeWav(200) << noVideo;
    QTest::addRow("directory") << "folder.avi" << QByteArray() << "not a plain file";
    // Opening a pipe for reading would wait for a writer that never comes.
    QTest::addRow("named pipe") << "pipe.avi" << QByteArray() << "not a plain file";
}

void TestVideoPlayer::badFilesAreRefusedWithTheirCause()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TestEnvironment env;
    const QString path = env.file(name);
    if (QByteArray(QTest::currentDataTag()) == "directory")
        QVERIFY(QDir().mkpath(path));
    else if (QByteArray(QTest::currentDataTag()) == "named pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (QByteArray(QTest::currentDataTag()) != "missing")
        QVERIFY(writeFile(path, content));

    TVideoPlayer player;
    QWidget window;
    try {
        player.open(path);
        QFAIL("open did not raise");
    } catch (const TError& e) {
        QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")),
                 qPrintable(e.message()));
        const QString text = e.message().mid(QDir::toNativeSeparators(path).size() + 2);
        QVERIFY2(!text.trimmed().isEmpty(), qPrintable(e.message()));
        if (!message.isEmpty())
            QCOMPARE(text, message);
    }
    QVERIFY(!player.isOpen());
    QCOMPARE(player.length(), qint64(0));
    QVERIFY(player.currentFrame().isNull());
    // A player that failed to open still opens the next good clip.
    player.open(writeClip(env.file(QStringLiteral("good.avi")), AviCodec::Rgb24));
    QVERIFY(player.isOpen());
}

void TestVideoPlayer::onlyLocalFilesAreRead_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addRow("concat") << "concat:";
    QTest::addRow("subfile") << "subfile,,start,0,end,0,,:";
    QTest::addRow("file url") << "file://";
    QTest::addRow("pipe") << "pipe:";
}

void TestVideoPlayer::onlyLocalFilesAreRead()
{
    // Names that the decoding library would take for one of its protocols
    // are file names like any other: none of these files exists.
    QFETCH(QString, prefix);
    TestEnvironment env;
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Rgb24);
    TVideoPlayer player;
    // The clip behind the prefix does exist, so a player that followed the prefix to it would open
    // it and raise nothing.
    QVERIFY_THROWS_EXCEPTION(TError, player.open(prefix + clip));
    QVERIFY(!player.isOpen());
    // A file whose own name looks like a protocol opens as that file.
    const QString odd = env.file(QStringLiteral("concat:odd.avi"));
    QVERIFY(QFile::copy(clip, odd));
    player.open(odd);
    QVERIFY(player.isOpen());
    QCOMPARE(player.videoSize(), QSize(64, 48));
}

void TestVideoPlayer::manualClockStepsFrameByFrame()
{
    QFETCH(AviCodec, codec);
    TestEnvironment env;
    TVideoPlayer player;
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), codec));
    player.setManualClock(true);
    player.play();
    QVERIFY(player.isPlaying());
    // Four steps of 40 ms bring frames 1 to 4 at 40, 80, 120 and 160 ms. The last frame has its
    // full 40 ms too, so the player still runs after the loop and ends with the fifth step, at 200
    // ms.
    for (int f = 1; f < 5; ++f) {
        player.advance(40);
        QCOMPARE(player.position(), qint64(40 * f));
        checkQuarters(player.currentFrame(), player.currentFrame().rect(), f, tolerance(codec));
    }
    QVERIFY(player.isPlaying());
    // A notice sent too early would still be waiting in the queue; processing events first makes
    // the count of 0 mean something.
    QCoreApplication::processEvents();
    QCOMPARE(notices.count(), 0);
    player.advance(40);
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.position(), player.length());
    // The notice is queued: it arrives after the call that caused it.
    QCOMPARE(notices.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).value<TVideoPlayer::Notify>(), TVideoPlayer::Notify::Successful);
    // The first frame and the four steps. Steps of exactly one frame leave none to drop.
    QCOMPARE(player.framesShown(), 5);
    QCOMPARE(player.framesDropped(), 0);
}

void TestVideoPlayer::rewindsAtTheEndWithTheSameColours()
{
    QFETCH(AviCodec, codec);
    TestEnvironment env;
    TVideoPlayer player;
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), codec));
    player.setManualClock(true);
    // From the second round on, play() starts at the end of the clip and has to go back to 0 and
    // show frame 0 at once. A palette left over from the last frames would show here as wrong
    // colours.
    for (int round = 1; round <= 3; ++round) {
        player.play();
        QCOMPARE(player.position(), qint64(0));
        checkQuarters(player.currentFrame(), player.currentFrame().rect(), 0, tolerance(codec));
        player.advance(80);
        checkQuarters(player.currentFrame(), player.currentFrame().rect(), 2, tolerance(codec));
        // From 80 ms this runs to 280, past the 200 ms of the clip: overshooting ends the round
        // like an exact hit, with one notice a round.
        player.advance(200);
        QVERIFY(!player.isPlaying());
        QCoreApplication::processEvents();
        QCOMPARE(notices.count(), round);
    }
}

void TestVideoPlayer::stepsWhileStopped()
{
    TestEnvironment env;
    TVideoPlayer player;
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Pal8));
    player.advance(80); // the wall clock ignores steps
    QCOMPARE(player.position(), qint64(0));
    player.setManualClock(true);
    // On the manual clock a stopped player can be moved as well: 80 ms shows frame 2 without
    // starting playback.
    player.advance(80);
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.position(), qint64(80));
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 2, 6);
    // A step beyond the end stops at the length and keeps the last frame. No notice follows, since
    // nothing was playing.
    player.advance(1000);
    QCOMPARE(player.position(), player.length());
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 4, 6);
    QCoreApplication::processEvents();
    QCOMPARE(notices.count(), 0);
    player.play();
    QCOMPARE(player.position(), qint64(0));
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 0, 6);
}

void TestVideoPlayer::clipCutInItsFramesPlaysWhatItHas()
{
    TestEnvironment env;
    const QByteArray whole = makeAvi(64, 48, 10, 25, AviCodec::Rgb24,
                                     [](int f, int x, int y) { return quarters(f, x, y, 64, 48); });
    const QString path = env.file(QStringLiteral("cut.avi"));
    // The header, the first frames, and half of a frame: no index.
    const qsizetype frameBytes = 64 * 3 * 48 + 8;
    const qsizetype firstFrame = whole.indexOf("00db");
    QVERIFY(writeFile(path, whole.left(firstFrame + 3 * frameBytes + frameBytes / 2)));
    TVideoPlayer player;
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    player.open(path);
    player.setManualClock(true);
    player.play();
    player.advance(40);
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 1, 6);
    // The header still promises ten frames, 400 ms, but the data ends in the fourth. Twenty steps
    // cover 800 ms, enough whether the player stops at the end of the data or at the promised
    // length, and keep a player that never stops from hanging the test.
    for (int i = 0; i < 20 && player.isPlaying(); ++i)
        player.advance(40);
    QVERIFY(!player.isPlaying());
    QCoreApplication::processEvents();
    QCOMPARE(notices.count(), 1);
    // Three frames are whole. The half one may be shown or left out.
    QVERIFY2(player.framesShown() >= 3 && player.framesShown() <= 4,
             qPrintable(QString::number(player.framesShown())));
    // And it plays again from the start.
    player.play();
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 0, 6);
}

void TestVideoPlayer::stopRaisesAnAbortedNotice()
{
    TestEnvironment env;
    TVideoPlayer player;
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Rgb24));
    player.setManualClock(true);
    player.stop(); // not playing: nothing to abort
    player.play();
    player.advance(40);
    player.stop();
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.position(), qint64(40));
    QCoreApplication::processEvents();
    // One notice for two calls of stop(): the first, made before play(), sent none.
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).value<TVideoPlayer::Notify>(), TVideoPlayer::Notify::Aborted);
    // Playing again goes on from where it stopped.
    player.play();
    // The position kept by stop() was 40 ms, so this step reaches 80 ms and frame 2. Had play()
    // gone back to the start, frame 1 would show.
    player.advance(40);
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 2, 6);
}

void TestVideoPlayer::playWhilePlayingDoesNothing()
{
    TestEnvironment env;
    TVideoPlayer player;
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Rgb24));
    player.setManualClock(true);
    player.play();
    player.advance(80);
    // Repeated calls must neither go back to 0 nor count as an end or an abort. Processing events
    // each time delivers any notice they had queued.
    for (int i = 0; i < 10; ++i) {
        player.play();
        QCoreApplication::processEvents();
    }
    QCOMPARE(player.position(), qint64(80));
    QCOMPARE(notices.count(), 0);
}

void TestVideoPlayer::playWithoutAClipRaises()
{
    TVideoPlayer player;
    QVERIFY_THROWS_EXCEPTION(TError, player.play());
    QVERIFY(!player.isPlaying());
}

void TestVideoPlayer::closeForgetsTheDisplay()
{
    TestEnvironment env;
    QWidget window;
    window.resize(100, 100);
    TVideoPlayer player;
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Rgb24));
    player.setDisplay(&window);
    player.setDisplayRect(QRect(0, 0, 100, 100));
    player.close();
    QVERIFY(!player.isOpen());
    QCOMPARE(player.display(), nullptr);
    QVERIFY(player.displayRect().isNull());
    QVERIFY(player.currentFrame().isNull());
    // The rectangle covered the whole window, so its middle would show the clip if the player
    // still painted there.
    const QImage shot = window.grab().toImage();
    QCOMPARE(shot.pixelColor(50, 50), window.palette().color(QPalette::Window));
}

void TestVideoPlayer::framesFollowANewDisplaySize()
{
    TestEnvironment env;
    TVideoPlayer player;
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Rgb24, 64, 48, 25));
    player.setManualClock(true);
    player.play();
    // Set after play(), when frames may already be decoded at 64 x 48. No display window is set:
    // the rectangle alone decides the size of the frames.
    player.setDisplayRect(QRect(0, 0, 32, 24));
    // Frames decoded ahead keep their old size; a few steps on, the new size.
    for (int i = 0; i < 10; ++i)
        player.advance(40);
    QCOMPARE(player.currentFrame().size(), QSize(32, 24));
    // Ten steps make 400 of the clip's 1000 ms, so it is still playing, at frame 10. The wider
    // tolerance allows for the scaling.
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 10, 12);
}

void TestVideoPlayer::hugeDisplayRectangleDecodesABoundedFrame_data()
{
    QTest::addColumn<QSize>("wanted");
    // The first row breaks the limit on one side only, the second the limits on both sides and on
    // the area: 6000 * 4500 is 27 million pixels, 3840 * 2160 about 8.3 million.
    QTest::addRow("wide") << QSize(10000, 30);
    QTest::addRow("large") << QSize(6000, 4500);
}

void TestVideoPlayer::hugeDisplayRectangleDecodesABoundedFrame()
{
    QFETCH(QSize, wanted);
    TestEnvironment env;
    QWidget window;
    window.resize(200, 150);
    TVideoPlayer player;
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Rgb24));
    player.setManualClock(true);
    player.setDisplay(&window);
    player.setDisplayRect(QRect(QPoint(0, 0), wanted));
    player.play();
    for (int i = 0; i < 3; ++i)
        player.advance(40);
    // Sizes come unchecked from design files: the frames stay within 4096 a
    // side and 3840 x 2160 in all, of the rectangle's shape.
    const QSize size = player.currentFrame().size();
    QVERIFY2(size.width() <= 4096 && size.height() <= 4096 &&
                 qint64(size.width()) * size.height() <= qint64(3840) * 2160,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    QVERIFY(size.width() >= 1 && size.height() >= 1);
    // The shape, up to a pixel lost to rounding on each side.
    QVERIFY(qAbs(qint64(size.width()) * wanted.height() - qint64(size.height()) * wanted.width()) <=
            wanted.width() + wanted.height());
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 3, 8);
    // Painted, the frame is stretched over the whole rectangle: the window
    // sees the top left of the top-left quarter.
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The rectangle reaches far outside the 200 x 150 window, so the point is kept near the
    // origin: (100, 7) for the wide row, (100, 10) for the large one. Both lie in the top left
    // quarter, yellow in frame 3.
    const QPoint inside(qMin(100, wanted.width() / 4), qMin(10, wanted.height() / 4));
    QVERIFY(test::colourNear(shot.pixel(inside), kFrameColours[3], 8));
}

void TestVideoPlayer::playsOnTheWallClockToTheEnd()
{
    TestEnvironment env;
    TVideoPlayer player;
    QSignalSpy notices(&player, &TVideoPlayer::notify);
    player.open(writeClip(env.file(QStringLiteral("clip.avi")), AviCodec::Mjpeg));
    player.play();
    // Returns as soon as the notice comes; the 5 seconds are only the limit for a clip of 200 ms.
    QVERIFY(notices.wait(5000));
    QCOMPARE(notices.at(0).at(0).value<TVideoPlayer::Notify>(), TVideoPlayer::Notify::Successful);
    QVERIFY(!player.isPlaying());
    // A busy machine may drop frames, so only the sum is certain: each of the five was either
    // shown or dropped. The last one stays on view after the end.
    QCOMPARE(player.framesShown() + player.framesDropped(), 5);
    checkQuarters(player.currentFrame(), player.currentFrame().rect(), 4, 24);
}

// The tests use widgets, which need the full application object that this macro makes.
QTEST_MAIN(TestVideoPlayer)
#include "tst_videoplayer.moc"
