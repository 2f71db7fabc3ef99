// The screensaver engine's plain parts: its command line in both
// conventions, and the timing and wipe arithmetic of its backgrounds.

#include "engine/commandline.h"
#include "engine/enginedesign.h"
#include "engine/enginescene.h"
#include "engine/schedule.h"
#include "scenecore/inputrule.h"
#include "scenecore/playlist.h"
#include "scenecore/soundkind.h"
#include "tests/testsupport.h"

#include <QtTest>

using namespace tlm::engine;

// Feeds the command-line parser and the timing, wipe and video placement code with fixed values
// and compares the results. Apart from wipeGrowsMonotonically(), the tests come in pairs: the
// _data method fills a table, and Qt Test runs the method of the same name once for each row. The
// names in QFETCH must match the column names, or the row fails at run time. RunMode is declared
// as a metatype here so that it can be the type of a column.
Q_DECLARE_METATYPE(tlm::engine::RunMode)

class TestEngineUnits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void commandLineErrors_data();
    void commandLineErrors();
    void pointerRule_data();
    void pointerRule();
    void trackPause_data();
    void trackPause();
    void midiSpan_data();
    void midiSpan();
    void wavDuration_data();
    void wavDuration();
    void transitionTicks_data();
    void transitionTicks();
    void schedule_data();
    void schedule();
    void wipeCoversAllAtTheEnd_data();
    void wipeCoversAllAtTheEnd();
    void wipeGrowsMonotonically();
    void videoPositions_data();
    void videoPositions();
    void videoSizeIsBounded_data();
    void videoSizeIsBounded();
};

void TestEngineUnits::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("xscreensaverWindow");
    QTest::addColumn<RunMode>("mode");
    QTest::addColumn<quint64>("windowId");
    QTest::addColumn<QString>("container");
    QTest::addRow("no argument") << QStringList{} << QString() << RunMode::Config << quint64(0)
                                 << QString();
    QTest::addRow("/s") << QStringList{"/s"} << QString() << RunMode::FullScreen << quint64(0)
                        << QString();
    QTest::addRow("/S") << QStringList{"/S"} << QString() << RunMode::FullScreen << quint64(0)
                        << QString();
    QTest::addRow("-s") << QStringList{"-s"} << QString() << RunMode::FullScreen << quint64(0)
                        << QString();
    QTest::addRow("/c") << QStringList{"/c"} << QString() << RunMode::Config << quint64(0)
                        << QString();
    QTest::addRow("/c:4711") << QStringList{"/c:4711"} << QString() << RunMode::Config << quint64(0)
                             << QString();
    QTest::addRow("/c ID") << QStringList{"/c", "4711"} << QString() << RunMode::Config
                           << quint64(0) << QString();
    QTest::addRow("/C ID, container after") << QStringList{"/C", "0x4711", "s.scr"} << QString()
                                            << RunMode::Config << quint64(0) << QString("s.scr");
    QTest::addRow("/p ID") << QStringList{"/p", "1234"} << QString() << RunMode::Embedded
                           << quint64(1234) << QString();
    QTest::addRow("/P:ID") << QStringList{"/P:1234"} << QString() << RunMode::Embedded
                           << quint64(1234) << QString();
    QTest::addRow("/p hex") << QStringList{"/p", "0x2a00007"} << QString() << RunMode::Embedded
                            << quint64(0x2a00007) << QString();
    QTest::addRow("--root, no window")
        << QStringList{"--root"} << QString() << RunMode::FullScreen << quint64(0) << QString();
    QTest::addRow("--root, XSCREENSAVER_WINDOW")
        << QStringList{"--root"} << QString("0x1e00003") << RunMode::Embedded << quint64(0x1e00003)
        << QString();
    QTest::addRow("-root") << QStringList{"-root"} << QString("77") << RunMode::Embedded
                           << quint64(77) << QString();
    QTest::addRow("--window-id") << QStringList{"--window-id", "99"} << QString()
                                 << RunMode::Embedded << quint64(99) << QString();
    QTest::addRow("--window") << QStringList{"--window"} << QString() << RunMode::Window
                              << quint64(0) << QString();
    QTest::addRow("container first")
        << QStringList{"/home/a/Saver.scr", "/s"} << QString() << RunMode::FullScreen << quint64(0)
        << QString("/home/a/Saver.scr");
    QTest::addRow("container after") << QStringList{"--window", "/srv/s.scr"} << QString()
                                     << RunMode::Window << quint64(0) << QString("/srv/s.scr");
    QTest::addRow("snapshot") << QStringList{"x.scr", "--snapshot", "1500", "out.png"} << QString()
                              << RunMode::Snapshot << quint64(0) << QString("x.scr");
    // What XScreenSaver passes to every hack is accepted and changes nothing;
    // the values of -delay and -visual are no container names.
    QTest::addRow("xscreensaver's options")
        << QStringList{"-root",    "-fps",    "-delay",  "20000",
                       "-install", "-visual", "default", "-no-fps"}
        << QString("77") << RunMode::Embedded << quint64(77) << QString();
    QTest::addRow("xscreensaver's options, long forms")
        << QStringList{"--fps",    "--no-fps", "--delay", "0",       "--install",
                       "--visual", "0x21",     "s.scr",   "--window"}
        << QString() << RunMode::Window << quint64(0) << QString("s.scr");
    QTest::addRow("--on-idle") << QStringList{"--on-idle", "1440", "s.scr"} << QString()
                               << RunMode::OnIdle << quint64(0) << QString("s.scr");
    QTest::addRow("visual after the container")
        << QStringList{"/srv/s.scr", "--root", "-visual", "best"} << QString("0x42")
        << RunMode::Embedded << quint64(0x42) << QString("/srv/s.scr");
}

void TestEngineUnits::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, xscreensaverWindow);
    QFETCH(RunMode, mode);
    QFETCH(quint64, windowId);
    QFETCH(QString, container);
    const ParsedCommandLine r = parseCommandLine(args, xscreensaverWindow);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.options.mode, mode);
    QCOMPARE(r.options.windowId, windowId);
    QCOMPARE(r.options.containerPath, container);
}

void TestEngineUnits::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addRow("/p without ID") << QStringList{"/p"};
    QTest::addRow("/p with text") << QStringList{"/p", "abc"};
    QTest::addRow("/p zero") << QStringList{"/p:0"};
    QTest::addRow("--window-id without ID") << QStringList{"--window-id"};
    QTest::addRow("unknown option") << QStringList{"--fast"};
    QTest::addRow("unknown switch") << QStringList{"/x"};
    QTest::addRow("snapshot without file") << QStringList{"--snapshot", "10"};
    QTest::addRow("snapshot negative") << QStringList{"--snapshot", "-10", "a.png"};
    QTest::addRow("snapshot not a number") << QStringList{"--snapshot", "soon", "a.png"};
    QTest::addRow("size zero") << QStringList{"--snapshot", "1", "a.png", "--size", "0x10"};
    QTest::addRow("size too large")
        << QStringList{"--snapshot", "1", "a.png", "--size", "99999x10"};
    QTest::addRow("size malformed") << QStringList{"--size", "640*480"};
    QTest::addRow("two containers") << QStringList{"a.scr", "b.scr"};
    QTest::addRow("-delay without value") << QStringList{"--root", "-delay"};
    QTest::addRow("--visual without value") << QStringList{"--visual"};
    QTest::addRow("-fps with a value is a second container") << QStringList{"a.scr", "-fps", "b"};
    QTest::addRow("--on-idle without minutes") << QStringList{"--on-idle"};
    QTest::addRow("--on-idle 0") << QStringList{"--on-idle", "0"};
    QTest::addRow("--on-idle beyond a day") << QStringList{"--on-idle", "1441"};
    QTest::addRow("--step beyond 24 days") << QStringList{"--step", "2147483648"};
}

void TestEngineUnits::commandLineErrors()
{
    QFETCH(QStringList, args);
    const ParsedCommandLine r = parseCommandLine(args);
    QVERIFY(!r.ok);
    // A refusal must come with a text, since that is all the caller could show the user.
    QVERIFY(!r.error.isEmpty());
}

void TestEngineUnits::pointerRule_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("ends");
    QTest::addRow("(8, 8)") << 8 << 8 << true;
    QTest::addRow("(11, 0)") << 11 << 0 << true;
    QTest::addRow("(-11, 0)") << -11 << 0 << true;
    QTest::addRow("(6, 8): exactly 10") << 6 << 8 << false;
    QTest::addRow("(0, -10)") << 0 << -10 << false;
    QTest::addRow("(7, 7)") << 7 << 7 << false;
    QTest::addRow("(7, 8)") << 7 << 8 << true;
    QTest::addRow("across a wide desktop") << 30000 << -20000 << true;
}

void TestEngineUnits::pointerRule()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, ends);
    QCOMPARE(tlm::scene::pointerMoveEnds(dx, dy), ends);
}

void TestEngineUnits::trackPause_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("ms");
    QTest::addRow("none") << qint64(0) << qint64(0);
    QTest::addRow("negative") << qint64(-3) << qint64(0);
    QTest::addRow("ten seconds") << qint64(10) << qint64(10000);
    QTest::addRow("a day") << qint64(86400) << qint64(86400000);
    QTest::addRow("beyond 32 bits in ms") << qint64(4294968) << qint64(86400000);
    QTest::addRow("the largest int") << qint64(2147483647) << qint64(86400000);
}

void TestEngineUnits::trackPause()
{
    QFETCH(qint64, seconds);
    QFETCH(qint64, ms);
    QCOMPARE(tlm::scene::trackPauseMs(seconds), ms);
}

void TestEngineUnits::midiSpan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("midi");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    const QByteArray smf = tlm::test::makeMidi(1);
    const auto riff = [&](const QByteArray& chunks) {
        QByteArray b("RIFF");
        tlm::test::appendLe32(b, quint32(4 + chunks.size()));
        return b + "RMID" + chunks;
    };
    const auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray b(id);
        tlm::test::appendLe32(b, quint32(body.size()));
        return b + body + (body.size() & 1 ? QByteArray(1, '\0') : QByteArray());
    };
    QTest::addRow("a MIDI file") << smf << true << qint64(0) << qint64(smf.size());
    QTest::addRow("RMID") << riff(chunk("data", smf)) << true << qint64(20) << qint64(smf.size());
    QTest::addRow("RMID, a list chunk first") << riff(chunk("LIST", "INFOabc") + chunk("data", smf))
                                              << true << qint64(20 + 16) << qint64(smf.size());
    QTest::addRow("RMID, data cut short")
        << riff(chunk("data", smf)).left(20 + 10) << true << qint64(20) << qint64(10);
    QTest::addRow("RMID without a data chunk")
        << riff(chunk("LIST", "INFO")) << false << qint64(0) << qint64(0);
    QTest::addRow("RMID whose data is no MIDI file")
        << riff(chunk("data", "RIFFWAVE")) << false << qint64(0) << qint64(0);
    QTest::addRow("RMID, a chunk longer than the file")
        << riff(QByteArray("LIST\xff\xff\xff\x7f", 8)) << false << qint64(0) << qint64(0);
    QTest::addRow("a WAV file") << tlm::test::makeWav(10) << false << qint64(0) << qint64(0);
    QTest::addRow("nothing") << QByteArray() << false << qint64(0) << qint64(0);
}

void TestEngineUnits::midiSpan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, midi);
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    size_t at = 0;
    size_t n = 0;
    QCOMPARE(tlm::scene::midiFileSpan(bytes.constData(), size_t(bytes.size()), &at, &n), midi);
    QCOMPARE(tlm::scene::isMidi(bytes.constData(), size_t(bytes.size())), midi);
    if (midi) {
        QCOMPARE(qint64(at), offset);
        QCOMPARE(qint64(n), length);
        QCOMPARE(bytes.mid(qsizetype(at), 4), QByteArray("MThd"));
    }
    QCOMPARE(tlm::scene::isWave(bytes.constData(), size_t(bytes.size())),
             bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE");
}

void TestEngineUnits::wavDuration_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("ms");
    // 16-bit mono at 22050 Hz: 44100 bytes a second after a 44-byte header.
    const QByteArray second = tlm::test::makeWav(1000);
    QTest::addRow("a second") << second << qint64(1000);
    QTest::addRow("a fifth of a second") << tlm::test::makeWav(200) << qint64(200);
    // Whole milliseconds, rounded down: 5512 samples are 249.97 ms.
    QTest::addRow("a quarter second, rounded down") << tlm::test::makeWav(250) << qint64(249);
    QTest::addRow("cut after half its sound") << second.left(44 + 22050) << qint64(500);
    QTest::addRow("cut inside its header") << second.left(30) << qint64(-1);
    QByteArray noFormat = second;
    noFormat.replace(12, 4, "junk");
    QTest::addRow("no format chunk") << noFormat << qint64(-1);
    QTest::addRow("a MIDI file") << tlm::test::makeMidi(1) << qint64(-1);
}

void TestEngineUnits::wavDuration()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, ms);
    QCOMPARE(tlm::scene::wavDurationMs(bytes.constData(), size_t(bytes.size())), ms);
}

void TestEngineUnits::transitionTicks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("ticks");
    // The preview controls on 281 x 193: kind "Left to Right" 141 ticks,
    // the diagonals 238.
    QTest::addRow("Cut") << 0 << 1;
    // The figures fit the control's size: half of 281 rounded up is 141, half of 193 rounded up is
    // 97, and the diagonals need the sum, 141 + 97 = 238.
    QTest::addRow("Left to Right") << 1 << 141;
    QTest::addRow("Right to Left") << 2 << 141;
    QTest::addRow("Top to Bottom") << 3 << 97;
    QTest::addRow("Bottom to Top") << 4 << 97;
    QTest::addRow("LeftTop to RightBottom") << 5 << 238;
    QTest::addRow("RightBottom to LeftTop") << 6 << 238;
    QTest::addRow("LeftBottom to RightTop") << 7 << 238;
    QTest::addRow("RightTop to LeftBottom") << 8 << 238;
    QTest::addRow("Fade") << 9 << 141;
    // A number outside the list gets the single tick of "Cut", so an odd value in a design still
    // gives a valid time.
    QTest::addRow("outside the list") << 42 << 1;
}

void TestEngineUnits::transitionTicks()
{
    QFETCH(int, type);
    QFETCH(int, ticks);
    // The tick count depends on the kind alone; makeSlot() multiplies it by the milliseconds per
    // tick, so at 100 a "Cut" takes 100 ms and a diagonal 23.8 s.
    QCOMPARE(previewTransitionTicks(type), ticks);
    // At 100 ms per tick "Left to Right" takes 14.1 s.
    QCOMPARE(makeSlot(type, 100, 700).transitionMs, qint64(ticks) * 100);
}

void TestEngineUnits::schedule_data()
{
    QTest::addColumn<qint64>("ms");
    // -1 stands for the black before the first picture and occurs only in the first round.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<double>("progress");
    // Three pictures: 1000 ms transitions and 500 ms stays (period 4500).
    QTest::addRow("start, over black") << qint64(0) << -1 << 0 << 0.0;
    QTest::addRow("first half way") << qint64(500) << -1 << 0 << 0.5;
    // The transition was over at 1000 ms, so during the stay progress rests at 1 and does not run
    // on to 1.2.
    QTest::addRow("first stays") << qint64(1200) << -1 << 0 << 1.0;
    QTest::addRow("second comes") << qint64(1500) << 0 << 1 << 0.0;
    // The third picture's slot starts at 2 x 1500 = 3000 ms, and 250 of its 1000 ms of transition
    // have passed, which gives 0.25.
    QTest::addRow("third quarter") << qint64(3250) << 1 << 2 << 0.25;
    QTest::addRow("third stays to the end") << qint64(4499) << 1 << 2 << 1.0;
    // One period on, the position within the round is 0 again, but the picture underneath is now
    // the last one instead of black.
    QTest::addRow("first again, over the third") << qint64(4500) << 2 << 0 << 0.0;
    // Two periods are 9000 ms. The remaining 1750 ms lie 250 ms into the second slot, hence 0.25
    // again.
    QTest::addRow("round three") << qint64(9000 + 1750) << 0 << 1 << 0.25;
}

void TestEngineUnits::schedule()
{
    QFETCH(qint64, ms);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(double, progress);
    const std::vector<TSlot> slots(3, TSlot{1000, 500});
    const TBackgroundState st = backgroundState(slots, ms);
    QCOMPARE(st.from, from);
    QCOMPARE(st.to, to);
    QCOMPARE(st.progress, progress);
}

void TestEngineUnits::wipeCoversAllAtTheEnd_data()
{
    QTest::addColumn<int>("type");
    // Kinds 0 to 8 are "Cut" and the eight wipes; 9, "Fade", is not among the rows.
    for (int t = 0; t <= 8; ++t)
        QTest::addRow("kind %d", t) << t;
}

void TestEngineUnits::wipeCoversAllAtTheEnd()
{
    QFETCH(int, type);
    // Odd sizes, so that halves do not come out even and a rounding slip at an edge would leave a
    // column uncovered.
    const int w = 37;
    const int h = 23;
    for (int y = 0; y < h; ++y) {
        // A span runs from x0 up to but not including x1, so a fully covered row of 37 pixels is 0
        // to 37. At progress 0 the same row must be empty, or the new picture would show before
        // its transition began.
        const TSpan end = wipeSpan(type, w, h, 1.0, y);
        QCOMPARE(end.x0, 0);
        QCOMPARE(end.x1, w);
        QVERIFY(wipeSpan(type, w, h, 0.0, y).empty());
    }
}

void TestEngineUnits::wipeGrowsMonotonically()
{
    // What the front has covered stays covered: a window can draw only the
    // strip the front crossed since its last frame.
    const int w = 50;
    const int h = 30;
    // Starts at 1 because "Cut" has no moving front to follow.
    for (int type = 1; type <= 8; ++type) {
        for (int y = 0; y < h; ++y) {
            TSpan last;
            for (int i = 0; i <= 100; ++i) {
                const TSpan s = wipeSpan(type, w, h, i / 100.0, y);
                // The new span must contain the previous one: after 10 to 20, a span of 8 to 25
                // passes and 12 to 25 does not. Empty spans are passed over, as their ends say
                // nothing about covered pixels.
                if (!last.empty())
                    QVERIFY(s.x0 <= last.x0 && s.x1 >= last.x1);
                last = s;
            }
        }
    }
}

void TestEngineUnits::videoPositions_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<QPoint>("corner");
    QTest::addRow("1 top left") << 1 << QPoint(0, 0);
    QTest::addRow("2 bottom left") << 2 << QPoint(0, 840);
    // The free space is 1920 - 320 = 1600 across and 1080 - 240 = 840 down. The corners use all or
    // none of it, the centre half of each: (800, 420).
    QTest::addRow("3 centre") << 3 << QPoint(800, 420);
    QTest::addRow("4 top right") << 4 << QPoint(1600, 0);
    QTest::addRow("5 bottom right") << 5 << QPoint(1600, 840);
    // A position outside 1 to 5 is treated as the centre.
    QTest::addRow("other: centre") << 0 << QPoint(800, 420);
}

void TestEngineUnits::videoPositions()
{
    QFETCH(int, pos);
    QFETCH(QPoint, corner);
    QCOMPARE(videoPosition(pos, QSize(1920, 1080), QSize(320, 240)), corner);
}

void TestEngineUnits::videoSizeIsBounded_data()
{
    QTest::addColumn<int>("hsize");
    QTest::addColumn<int>("vsize");
    QTest::addColumn<QSize>("shown");
    QTest::addRow("as designed") << 320 << 240 << QSize(320, 240);
    QTest::addRow("largest free size") << 700 << 700 << QSize(700, 700);
    // Width and height are limited separately, each raised to at least 1, so the video rectangle
    // is not empty.
    QTest::addRow("zero and negative") << 0 << -5 << QSize(1, 1);
    // The upper limit is 4096 in each direction. It is a fixed number and not the screen's size:
    // 4096 x 4096 is larger than the 1920 x 1080 scene used here.
    QTest::addRow("crafted huge") << 40000 << 2000000000 << QSize(4096, 4096);
}

void TestEngineUnits::videoSizeIsBounded()
{
    QFETCH(int, hsize);
    QFETCH(int, vsize);
    QFETCH(QSize, shown);
    TEngineDesign design;
    design.model.VideoScr = true;
    design.model.HSize = hsize;
    design.model.VSize = vsize;
    // Goes through a whole scene, so the size checked is that of the rectangle the scene itself
    // reports for the video.
    const TEngineScene scene(design, QSize(1920, 1080));
    QCOMPARE(scene.videoRect().size(), shown);
}

// Creates no application object, so code called from these tests must not need one, nor an event
// loop.
QTEST_APPLESS_MAIN(TestEngineUnits)
#include "tst_engineunits.moc"
