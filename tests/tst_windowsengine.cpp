// The Windows screensaver engine under Wine: containers built for Windows
// from the same designs as for Linux must show the same pixels in snapshot
// mode as the Linux engine's; its configuration, full screen and refusal of
// damaged containers.

#include "tests/winefixture.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace tlm;
using namespace tlm::test;

namespace {

const QSize kScreen(320, 240);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

// A picture whose every pixel differs from its neighbours', so that a
// placement or tiling off by one pixel shows.
QString gradientBmp(const TestEnvironment& env, const QString& name, int w, int h, int seed)
{
    return writeBmp(env.file(name), w, h, 24, [seed](int x, int y) {
        return QColor((x * 7 + seed) % 256, (y * 11 + seed * 3) % 256, (x * y + seed * 5) % 256);
    });
}

void addBackground(TDesignModel& m, const QString& file, int type, int speed, int hold,
                   int posX = 0, int posY = 0)
{
    m.BgEnabled = true;
    BgPicture& b = m.Bg[size_t(m.BgImgCount++)];
    b.BgFileName = file;
    b.BgTranstype = type;
    b.BgImgSpeed = speed;
    b.BgImgTrnTime = hold;
    b.BgPosX = posX;
    b.BgPosY = posY;
}

// Two full pictures, the second coming in with `type` at 10 ms per tick.
TDesignModel twoPictures(const TestEnvironment& env, int type)
{
    TDesignModel m;
    addBackground(m, gradientBmp(env, QStringLiteral("a.bmp"), 320, 240, 1), 0, 100, 1000);
    addBackground(m, gradientBmp(env, QStringLiteral("b.bmp"), 320, 240, 90), type, 10, 1000);
    return m;
}

void addLogo(const TestEnvironment& env, TDesignModel& m, int effect, bool mask)
{
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = gradientBmp(env, QStringLiteral("logo.bmp"), 48, 36, 40);
    m.MaskLoaded = mask;
    // The mask keeps the background inside an ellipse and the logo around it.
    m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 48, 36, 24, [](int x, int y) {
        const double dx = (x - 24) / 24.0;
        const double dy = (y - 18) / 18.0;
        return dx * dx + dy * dy < 1 ? kWhite : kBlack;
    });
    m.Effect = LogoEffect(effect);
    m.SpeedFg = 10;
    m.HStepFg = 3;
    m.VStepFg = 2;
    m.DiaMeterX = 90;
    m.DiaMeterY = 60;
}

enum class Design {
    WipeLeftToRight,
    WipeBottomToTop,
    WipeLeftTopToRightBottom,
    WipeRightTopToLeftBottom,
    Cut,
    Fade,
    MaskedFloatingLogo,
    CirclingLogo,
    StretchedLogo,
    ShrunkLogo,
    SpiralLogo,
    Tiled,
    TiledBrickRows,
    TiledBrickColumns,
    PlacedPicture,
    FittedPicture,
    FilledPicture,
    WipeBetweenScaledPictures,
    FadeBetweenScaledPictures,
    Video,
    StretchedVideo,
};

TDesignModel makeDesign(const TestEnvironment& env, Design d)
{
    switch (d) {
    case Design::WipeLeftToRight:
        return twoPictures(env, 1);
    case Design::WipeBottomToTop:
        return twoPictures(env, 4);
    case Design::WipeLeftTopToRightBottom:
        return twoPictures(env, 5);
    case Design::WipeRightTopToLeftBottom:
        return twoPictures(env, 8);
    case Design::Cut:
        return twoPictures(env, 0);
    case Design::Fade:
        return twoPictures(env, 9);
    case Design::MaskedFloatingLogo: {
        TDesignModel m = twoPictures(env, 1);
        addLogo(env, m, 1, true);
        return m;
    }
    case Design::CirclingLogo: {
        TDesignModel m;
        addBackground(m, gradientBmp(env, QStringLiteral("a.bmp"), 320, 240, 1), 0, 1, 100000);
        addLogo(env, m, 3, true);
        return m;
    }
    case Design::StretchedLogo:
    case Design::ShrunkLogo: {
        // The Image page's size: the logo and its mask stretched to it.
        TDesignModel m = twoPictures(env, 0);
        addLogo(env, m, 0, true);
        m.ImageWidth = d == Design::StretchedLogo ? 75 : 31;
        m.ImageHeight = d == Design::StretchedLogo ? 50 : 23;
        return m;
    }
    case Design::SpiralLogo: {
        TDesignModel m;
        addBackground(m, gradientBmp(env, QStringLiteral("a.bmp"), 320, 240, 1), 0, 1, 100000);
        addLogo(env, m, 3, false);
        m.CircleCenterEnabled = true;
        m.CircleCenterNo = 3;
        return m;
    }
    case Design::Tiled:
    case Design::TiledBrickRows:
    case Design::TiledBrickColumns: {
        TDesignModel m;
        addBackground(m, gradientBmp(env, QStringLiteral("tile.bmp"), 37, 23, 7), 0, 1, 100000, 7,
                      -5);
        m.Bg[0].BgTiled = true;
        m.Bg[0].BgMoved = d != Design::Tiled;
        m.Bg[0].BgHV = d == Design::TiledBrickRows;
        return m;
    }
    case Design::PlacedPicture: {
        TDesignModel m;
        addBackground(m, gradientBmp(env, QStringLiteral("p.bmp"), 101, 77, 3), 0, 1, 100000, 13,
                      -9);
        return m;
    }
    case Design::FittedPicture:
    case Design::FilledPicture: {
        // Scaled smoothly, whatever the offset and tiles say.
        TDesignModel m;
        addBackground(m, gradientBmp(env, QStringLiteral("s.bmp"), 60, 90, 5), 0, 1, 100000, 13,
                      -9);
        m.Bg[0].BgTiled = true;
        m.Bg[0].BgScale = d == Design::FittedPicture ? TPictureScale::Fit : TPictureScale::Fill;
        return m;
    }
    case Design::WipeBetweenScaledPictures:
    case Design::FadeBetweenScaledPictures: {
        TDesignModel m;
        addBackground(m, gradientBmp(env, QStringLiteral("a.bmp"), 60, 90, 1), 0, 100, 1000);
        addBackground(m, gradientBmp(env, QStringLiteral("b.bmp"), 90, 40, 90),
                      d == Design::WipeBetweenScaledPictures ? 1 : 9, 10, 1000);
        m.Bg[0].BgScale = TPictureScale::Fit;
        m.Bg[1].BgScale = TPictureScale::Fill;
        return m;
    }
    case Design::Video:
    case Design::StretchedVideo: {
        TDesignModel m;
        addBackground(m, gradientBmp(env, QStringLiteral("a.bmp"), 320, 240, 1), 0, 1, 100000);
        m.NoneScr = false;
        m.VideoScr = true;
        m.VideoFile = writeAvi(env.file(QStringLiteral("clip.avi")), 64, 48, 10, 25,
                               AviCodec::Rgb24, [](int frame, int x, int y) {
                                   return frame == 0 ? kRed : QColor(x * 4, y * 5, frame * 20);
                               });
        m.HSize = d == Design::Video ? 64 : 100;
        m.VSize = d == Design::Video ? 48 : 70;
        m.Pos = VideoPosition::BottomRight;
        return m;
    }
    }
    return {};
}

// The number of pixels that differ by more than `tolerance` in a channel,
// and where the first one is.
int differences(const QImage& a, const QImage& b, int tolerance, QString* first)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance) {
                if (n++ == 0)
                    *first = QStringLiteral("(%1, %2): Linux #%3, Windows #%4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(p & 0xffffff, 6, 16, QLatin1Char('0'))
                                 .arg(q & 0xffffff, 6, 16, QLatin1Char('0'));
            }
        }
    }
    return n;
}

// What `process` writes to standard output until it has written `marker`,
// has ended, or `ms` milliseconds have gone: a Wine start on a machine busy
// with other tests can stay silent for a long time.
QByteArray readUntil(QProcess& process, const QByteArray& marker, int ms = 90000)
{
    QByteArray out;
    const QDeadlineTimer deadline(ms);
    while (!out.contains(marker) && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000))) &&
            process.state() != QProcess::Running)
            break;
        out += process.readAllStandardOutput();
    }
    return out + process.readAllStandardOutput();
}

// Why a run did not say what was waited for.
QByteArray silence(QProcess& process, const QByteArray& out)
{
    return "out: " + out + " err: " + process.readAllStandardError() +
           (process.state() == QProcess::Running
                ? QByteArray(" (still running)")
                : " (ended with " + QByteArray::number(process.exitCode()) + ")");
}

} // namespace

Q_DECLARE_METATYPE(Design)

class TestWindowsEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sameFramesAsLinux_data();
    void sameFramesAsLinux();
    void steppedClockMatchesJump();
    void damagedContainerIsRefused_data();
    void damagedContainerIsRefused();
    void configurationListsTexts_data();
    void configurationListsTexts();
    void fullScreenCoversTheScreen();
    void inputEndsFullScreen_data();
    void inputEndsFullScreen();
    void oneFullScreenAtATime();
    void previewNeedsItsWindow();
    void previewIsAChildOfItsHost();

private:
    WineSession m_wine{QStringLiteral("engine")};
};

void TestWindowsEngine::initTestCase()
{
    QString why;
    if (!m_wine.start(&why)) {
        if (why.startsWith(QLatin1String("wineboot")))
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
}

void TestWindowsEngine::cleanupTestCase()
{
    m_wine.stop();
}

void TestWindowsEngine::sameFramesAsLinux_data()
{
    QTest::addColumn<Design>("design");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("tolerance");
    // Transitions start at 1100 ms (the first picture's cut and stay).
    QTest::addRow("Left to Right, a third in")
        << Design::WipeLeftToRight << qint64(1100 + 470) << 0;
    QTest::addRow("Bottom to Top, half way") << Design::WipeBottomToTop << qint64(1100 + 485) << 0;
    QTest::addRow("LeftTop to RightBottom")
        << Design::WipeLeftTopToRightBottom << qint64(1100 + 1190) << 0;
    QTest::addRow("RightTop to LeftBottom")
        << Design::WipeRightTopToLeftBottom << qint64(1100 + 700) << 0;
    QTest::addRow("Cut, second round") << Design::Cut << qint64(2110 + 1100 + 5) << 0;
    // A fade blends through the system's AlphaBlend, whose rounding may
    // differ from the Linux engine's by a step.
    QTest::addRow("Fade, half way") << Design::Fade << qint64(1100 + 705) << 3;
    QTest::addRow("Fade from black") << Design::Fade << qint64(4000) << 3;
    QTest::addRow("masked floating logo over a wipe")
        << Design::MaskedFloatingLogo << qint64(1100 + 600) << 0;
    QTest::addRow("masked floating logo, bounced")
        << Design::MaskedFloatingLogo << qint64(9990) << 0;
    QTest::addRow("circling logo") << Design::CirclingLogo << qint64(2345) << 0;
    QTest::addRow("stretched logo") << Design::StretchedLogo << qint64(100) << 0;
    QTest::addRow("shrunk logo") << Design::ShrunkLogo << qint64(100) << 0;
    QTest::addRow("spiralling logo") << Design::SpiralLogo << qint64(6789) << 0;
    QTest::addRow("tiled, offset") << Design::Tiled << qint64(10) << 0;
    QTest::addRow("tiled, brick rows") << Design::TiledBrickRows << qint64(10) << 0;
    QTest::addRow("tiled, brick columns") << Design::TiledBrickColumns << qint64(10) << 0;
    QTest::addRow("placed picture") << Design::PlacedPicture << qint64(10) << 0;
    // Both engines scale with the screen core's integer blend.
    QTest::addRow("fitted picture") << Design::FittedPicture << qint64(10) << 0;
    QTest::addRow("filled picture") << Design::FilledPicture << qint64(10) << 0;
    QTest::addRow("filled picture wiping over a fitted one")
        << Design::WipeBetweenScaledPictures << qint64(1100 + 470) << 0;
    QTest::addRow("filled picture fading over a fitted one")
        << Design::FadeBetweenScaledPictures << qint64(1100 + 705) << 3;
    QTest::addRow("video, first frame") << Design::Video << qint64(20) << 0;
    // The Linux engine's decoder interpolates a stretched clip, the system's
    // draws the nearest pixel: one step of the clip's gradient apart.
    QTest::addRow("video, stretched") << Design::StretchedVideo << qint64(210) << 5;
    QTest::addRow("video, sixth frame, second round") << Design::Video << qint64(400 + 210) << 0;
}

void TestWindowsEngine::sameFramesAsLinux()
{
    QFETCH(Design, design);
    QFETCH(qint64, ms);
    QFETCH(int, tolerance);
    TestEnvironment env;
    const TDesignModel m = makeDesign(env, design);
    const QString linuxScr = env.file(QStringLiteral("Linux.scr"));
    const QString windowsScr = env.file(QStringLiteral("Windows.scr"));
    const QByteArray linuxBytes = buildScr(env, m, linuxScr);
    const QByteArray windowsBytes = buildWindowsScr(env, m, windowsScr);
    // Only the engine differs: the index, design block and payload are the same bytes.
    QCOMPARE(windowsBytes.mid(container::kIndexOffset), linuxBytes.mid(container::kIndexOffset));

    const QImage expected = snapshot(env, linuxScr, ms, kScreen);
    QVERIFY(!expected.isNull());
    const QImage actual = windowsSnapshot(m_wine, env, windowsScr, ms, kScreen);
    QVERIFY(!actual.isNull());
    QCOMPARE(actual.size(), expected.size());
    QString first;
    const int n = differences(expected, actual, tolerance, &first);
    QVERIFY2(n == 0, qPrintable(QStringLiteral("%1 pixels differ, first at %2").arg(n).arg(first)));
    // The frame shows something: a black or one-coloured frame would agree
    // with a broken engine as easily.
    QSet<QRgb> colours;
    for (int y = 0; y < actual.height() && colours.size() < 3; y += 7) {
        for (int x = 0; x < actual.width(); x += 5)
            colours.insert(actual.pixel(x, y));
    }
    QVERIFY(colours.size() >= 3);
    // The clip's temporary copy went with the run.
    QDirIterator temp(m_wine.driveC() + QStringLiteral("/users"), {QStringLiteral("tessaloom-*")},
                      QDir::AllEntries | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!temp.hasNext(), qPrintable(temp.hasNext() ? temp.next() : QString()));
}

void TestWindowsEngine::steppedClockMatchesJump()
{
    // A clock run up frame by frame, as a window's is, ends where a jump
    // straight to the moment ends: the fade blended per step, the logo
    // moved tick by tick.
    TestEnvironment env;
    TDesignModel m = makeDesign(env, Design::Fade);
    addLogo(env, m, 1, true);
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, m, scr);
    const QImage jumped = windowsSnapshot(m_wine, env, scr, 3217, kScreen);
    const QImage stepped = windowsSnapshot(m_wine, env, scr, 3217, kScreen,
                                           {QStringLiteral("--step"), QStringLiteral("17")});
    QVERIFY(!jumped.isNull());
    QVERIFY(!stepped.isNull());
    QString first;
    const int n = differences(jumped, stepped, 0, &first);
    QVERIFY2(n == 0, qPrintable(QStringLiteral("%1 pixels differ, first at %2").arg(n).arg(first)));
}

void TestWindowsEngine::damagedContainerIsRefused_data()
{
    QTest::addColumn<qint64>("keep");
    QTest::addColumn<QString>("message");
    QTest::addRow("cut inside the payload") << qint64(-1000) << QStringLiteral("damaged");
    QTest::addRow("cut inside the design block")
        << qint64(container::kDesignOffset + 100) << QStringLiteral("damaged");
    QTest::addRow("only the engine")
        << qint64(container::kIndexOffset) << QStringLiteral("not a screensaver container");
}

void TestWindowsEngine::damagedContainerIsRefused()
{
    QFETCH(qint64, keep);
    QFETCH(QString, message);
    TestEnvironment env;
    const TDesignModel m = makeDesign(env, Design::WipeLeftToRight);
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    QByteArray bytes = buildWindowsScr(env, m, scr);
    bytes.truncate(keep < 0 ? bytes.size() + keep : keep);
    QVERIFY(writeFile(scr, bytes));
    const QString bmp = env.file(QStringLiteral("frame.bmp"));
    const EngineResult r =
        m_wine.run(scr, {QStringLiteral("--snapshot"), QStringLiteral("100"), winePath(bmp)});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(bmp));
}

void TestWindowsEngine::configurationListsTexts_data()
{
    QTest::addColumn<bool>("personalised");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("lines");
    const QStringList texts{QStringLiteral("Night Sky"), QStringLiteral("by Ann & Bo"), QString(),
                            QStringLiteral("ann@example.org"), QStringLiteral("Grüße")};
    const QStringList plain{QStringLiteral("Tessaloom screensaver " TESSALOOM_VERSION)};
    // The "Config" bitmap (60 x 40) above the five texts.
    const QStringList shown = QStringList{QStringLiteral("bitmap 60x40")} + texts;
    QTest::addRow("personalised, /c") << true << QStringLiteral("/c") << shown;
    QTest::addRow("personalised, /c:HWND") << true << QStringLiteral("/c:1234") << shown;
    QTest::addRow("plain, no argument") << false << QString() << plain;
    QTest::addRow("plain, /C") << false << QStringLiteral("/C") << plain;
}

void TestWindowsEngine::configurationListsTexts()
{
    QFETCH(bool, personalised);
    QFETCH(QString, argument);
    QFETCH(QStringList, lines);
    if (!m_wine.hasDisplay())
        QSKIP("Xvfb cannot be started");
    TestEnvironment env;
    TDesignModel m = makeDesign(env, Design::Tiled);
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    std::array<QString, 5> texts;
    for (int i = 0; i < 5; ++i)
        texts[size_t(i)] = personalised ? lines[i + 1] : QString();
    buildWindowsScr(env, m, scr,
                    personalised ? gradientBmp(env, QStringLiteral("config.bmp"), 60, 40, 2)
                                 : QString(),
                    texts);
    QStringList args;
    if (!argument.isEmpty())
        args << argument;
    args << QStringLiteral("--print-config");
    const EngineResult r = m_wine.run(scr, args);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(QString::fromUtf8(r.out).remove(QLatin1Char('\r')),
             lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestWindowsEngine::fullScreenCoversTheScreen()
{
    if (!m_wine.hasDisplay())
        QSKIP("Xvfb cannot be started");
    TestEnvironment env;
    TDesignModel m = makeDesign(env, Design::MaskedFloatingLogo);
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, m, scr);
    const EngineResult r = m_wine.run(
        scr, {QStringLiteral("/s"), QStringLiteral("--exit-after"), QStringLiteral("300")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out).remove(QLatin1Char('\r')).trimmed(),
             QStringLiteral("running\nwindow 0,0 800x600 monitor 0,0 800x600 topmost visible\n"
                            "ended by time"));
}

void TestWindowsEngine::inputEndsFullScreen_data()
{
    QTest::addColumn<QList<QStringList>>("input");
    QTest::addColumn<QString>("end");
    QTest::addRow("a key") << QList<QStringList>{{"key", "a"}} << QStringLiteral("key");
    QTest::addRow("a click") << QList<QStringList>{{"click", "1"}} << QStringLiteral("click");
    QTest::addRow("a move of 30 pixels")
        << QList<QStringList>{{"mousemove_relative", "2", "2"}, {"mousemove_relative", "30", "0"}}
        << QStringLiteral("mouse move");
    // Moves of 10 pixels or less in all do not count: the run lasts its time.
    QTest::addRow("moves of 7 pixels")
        << QList<QStringList>{{"mousemove_relative", "4", "3"}, {"mousemove_relative", "3", "3"}}
        << QStringLiteral("time");
}

void TestWindowsEngine::inputEndsFullScreen()
{
    QFETCH(QList<QStringList>, input);
    QFETCH(QString, end);
    if (!m_wine.hasDisplay())
        QSKIP("Xvfb cannot be started");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool is not installed");
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, makeDesign(env, Design::Tiled), scr);
    QProcess run;
    run.setProcessEnvironment(m_wine.environment());
    run.start(QStringLiteral("wine"),
              {scr, QStringLiteral("/s"), QStringLiteral("--exit-after"), QStringLiteral("3000")});
    QVERIFY(run.waitForStarted());
    QByteArray out = readUntil(run, "running");
    QVERIFY2(out.contains("running"), silence(run, out).constData());
    for (const QStringList& command : input) {
        const ProcessRun x = runProcess(xdotool, command, m_wine.environment());
        QVERIFY2(x.exitCode == 0, x.err.constData());
    }
    QVERIFY(run.waitForFinished(30000));
    out += run.readAllStandardOutput();
    QCOMPARE(run.exitCode(), 0);
    QVERIFY2(out.contains("ended by " + end.toUtf8()), out.constData());
}

void TestWindowsEngine::oneFullScreenAtATime()
{
    if (!m_wine.hasDisplay())
        QSKIP("Xvfb cannot be started");
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, makeDesign(env, Design::Tiled), scr);
    QProcess first;
    first.setProcessEnvironment(m_wine.environment());
    first.start(QStringLiteral("wine"), {scr, QStringLiteral("/s"), QStringLiteral("--exit-after"),
                                         QStringLiteral("60000")});
    QVERIFY(first.waitForStarted());
    // Once the first shows its window, a second full-screen run leaves at once.
    const QByteArray firstOut = readUntil(first, "running");
    QVERIFY2(firstOut.contains("running"), silence(first, firstOut).constData());
    const EngineResult second = m_wine.run(
        scr, {QStringLiteral("/s"), QStringLiteral("--exit-after"), QStringLiteral("300")});
    const bool firstStillRuns = first.state() == QProcess::Running;
    first.kill();
    first.waitForFinished();
    QVERIFY(firstStillRuns);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out, QByteArray());
}

void TestWindowsEngine::previewIsAChildOfItsHost()
{
    if (!m_wine.hasDisplay())
        QSKIP("Xvfb cannot be started");
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, makeDesign(env, Design::MaskedFloatingLogo), scr);
    // An ordinary window of another run plays the display settings' preview.
    QProcess host;
    host.setProcessEnvironment(m_wine.environment());
    host.start(QStringLiteral("wine"), {scr, QStringLiteral("--window"), QStringLiteral("--size"),
                                        QStringLiteral("152x112"), QStringLiteral("--exit-after"),
                                        QStringLiteral("2500"), QStringLiteral("--mute")});
    QVERIFY(host.waitForStarted());
    QByteArray out = readUntil(host, "handle ");
    const QRegularExpression handle(QStringLiteral("handle (\\d+)"));
    const QRegularExpressionMatch m = handle.match(QString::fromLatin1(out));
    QVERIFY2(m.hasMatch(), out.constData());
    // The preview runs inside it, at its client size, until the host goes.
    const EngineResult preview =
        m_wine.run(scr, {QStringLiteral("/p"), m.captured(1), QStringLiteral("--exit-after"),
                         QStringLiteral("60000")});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(preview.exitCode, 0);
    const QString report = QString::fromUtf8(preview.out).remove(QLatin1Char('\r'));
    QVERIFY2(report.contains(QRegularExpression(
                 QStringLiteral("window \\d+,\\d+ 152x112 monitor 0,0 152x112 child"))),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("ended by window gone")), qPrintable(report));
}

void TestWindowsEngine::previewNeedsItsWindow()
{
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, makeDesign(env, Design::Tiled), scr);
    // A handle that names no window: there is nothing to draw into.
    const EngineResult r = m_wine.run(scr, {QStringLiteral("/p"), QStringLiteral("123457")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("the preview window is gone"), r.err.constData());
    const EngineResult bad = m_wine.run(scr, {QStringLiteral("/p")});
    QCOMPARE(bad.exitCode, 2);
    QVERIFY2(bad.err.contains("/p needs a window handle"), bad.err.constData());
}

QTEST_GUILESS_MAIN(TestWindowsEngine)
#include "tst_windowsengine.moc"
