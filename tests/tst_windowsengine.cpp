// The Windows screensaver engine under Wine: containers built for Windows
// from the same designs as for Linux must show the same pixels in snapshot
// mode as the Linux engine's; its configuration, full screen and refusal of
// damaged containers; pictures other than BMP and compressed sounds, which
// the system's own components decode.

#include "tests/winefixture.h"

#include <QPainter>
#include <QtEndian>

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace tlm;
using namespace tlm::test;

namespace {

// Runs screensaver containers under Wine and judges them by their pictures, output and exit codes.
// A test has makeDesign() write the pictures and fill a model, builds a container from it, and
// starts that through the one Wine session shared by the class. The picture tests take snapshots
// at a given moment and count the differing pixels. Tests that must act while the engine runs
// start it as a process of their own and use readUntil() to wait for its first report. Where the
// display or a tool is lacking, the tests that need it are skipped.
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
    // A step to the right changes red by 7, a step down changes green by 11, both modulo 256. With
    // seed 1 the pixel (0, 0) is (1, 3, 5), its right neighbour (8, 3, 5) and the one below (1,
    // 14, 5). Different seeds keep the pictures of one design apart.
    return writeBmp(env.file(name), w, h, 24, [seed](int x, int y) {
        return QColor((x * 7 + seed) % 256, (y * 11 + seed * 3) % 256, (x * y + seed * 5) % 256);
    });
}

void addBackground(TDesignModel& m, const QString& file, int type, int speed, int hold,
                   int posX = 0, int posY = 0)
{
    m.BgEnabled = true;
    // Takes the next free entry and counts it, so pictures stand in the order of the calls and the
    // first added is Bg[0].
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
    // The first picture takes 100 ms to come in and stays for 1000, so the second starts at 1100
    // ms. That one takes 1010 ms when it is a cut, which makes a round of 2110 ms. The moments in
    // the frame table are built on these numbers.
    addBackground(m, gradientBmp(env, QStringLiteral("a.bmp"), 320, 240, 1), 0, 100, 1000);
    addBackground(m, gradientBmp(env, QStringLiteral("b.bmp"), 320, 240, 90), type, 10, 1000);
    return m;
}

// Adds the logo to a model that already has its background. `effect` is the number of a
// LogoEffect. The mask file is written in either case; `mask` only sets whether the design uses
// it.
void addLogo(const TestEnvironment& env, TDesignModel& m, int effect, bool mask)
{
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = gradientBmp(env, QStringLiteral("logo.bmp"), 48, 36, 40);
    m.MaskLoaded = mask;
    // The mask keeps the background inside an ellipse and the logo around it.
    m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 48, 36, 24, [](int x, int y) {
        // Distances from the centre (24, 18), scaled so that the ellipse has radius 1. The centre
        // gives 0 and is white, the corner (0, 0) gives 2 and is black.
        const double dx = (x - 24) / 24.0;
        const double dy = (y - 18) / 18.0;
        return dx * dx + dy * dy < 1 ? kWhite : kBlack;
    });
    m.Effect = LogoEffect(effect);
    m.SpeedFg = 10;
    // The steps across and down differ, as do the two diameters below, so an engine that mixed up
    // the axes would put the logo elsewhere.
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

// Why `actual` is not `expected` within `tolerance` a channel: empty when
// it is, else the missing frame, the other size or the pixels that differ.
QString frameMismatch(const QImage& expected, const QImage& actual, int tolerance)
{
    if (expected.isNull() || actual.isNull())
        return QStringLiteral("no frame");
    if (expected.size() != actual.size())
        return QStringLiteral("%1x%2 against %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    QString first;
    const int n = differences(expected, actual, tolerance, &first);
    return n == 0 ? QString() : QStringLiteral("%1 pixels differ, first at %2").arg(n).arg(first);
}

// The frame the Linux engine shows `ms` into `m`, built into `name`.
QImage linuxFrame(const TestEnvironment& env, const TDesignModel& m, qint64 ms,
                  const QString& name = QStringLiteral("Linux.scr"))
{
    const QString scr = env.file(name);
    buildScr(env, m, scr);
    return snapshot(env, scr, ms, kScreen);
}

// `scr` with the picture entry named by index line `key` (a BMP) replaced
// by `bytes`: the entries after it move up or down, their index lines with
// them, as a container built with that picture would have them.
QByteArray withPictureEntry(const QByteArray& scr, const QByteArray& key, const QByteArray& bytes)
{
    QByteArray index = scr.mid(container::kIndexOffset, container::kIndexRoom);
    index.truncate(index.indexOf('\0') < 0 ? index.size() : index.indexOf('\0'));
    QList<QByteArray> lines = index.split('\n');
    long long offset = -1;
    for (const QByteArray& line : lines) {
        if (line.startsWith(key + '='))
            offset = line.mid(key.size() + 1).trimmed().toLongLong();
    }
    if (offset < container::kPayloadOffset)
        return {};
    const qint64 oldLength = qFromLittleEndian<quint32>(scr.constData() + offset + 2);
    const qint64 delta = bytes.size() - oldLength;
    QByteArray moved;
    for (const QByteArray& line : lines) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = line.left(eq);
        long long value = line.mid(eq + 1).trimmed().toLongLong();
        if ((name.contains("Pointer") || name == "ConfigBitmap") && value > offset)
            value += delta;
        moved += name + '=' +
                 (name.contains("Count") ? line.mid(eq + 1).trimmed() : QByteArray::number(value)) +
                 "\r\n";
    }
    QByteArray out = scr.left(offset) + bytes + scr.mid(offset + oldLength);
    out.replace(container::kIndexOffset, container::kIndexRoom,
                moved.leftJustified(container::kIndexRoom, '\0'));
    return out;
}

// A picture with smooth edges: opaque inside an ellipse, fading out over
// its outer third, clear in the corners.
QImage roundLogo(int w, int h)
{
    QImage logo(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0);
            const double dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            const int a = std::clamp(int((1.0 - r) * 3 * 255), 0, 255);
            logo.setPixelColor(x, y, QColor(230, (x * 5) % 256, (y * 7) % 256, a));
        }
    }
    return logo;
}

// How a bit-field logo's alpha is set over roundLogo()'s colours.
enum class LogoAlpha {
    Soft,            // roundLogo()'s, fading to half towards the bottom so that a row flip shows
    Opaque,          // 255 everywhere
    Clear,           // 0 everywhere, as many programs leave an unused alpha byte
    ClearWhereShown, // 0 on the pixels a shrink to half size keeps, 200 elsewhere
};

// roundLogo(w, h) as a BI_BITFIELDS BMP with an info header of `headerSize`
// bytes (40: three masks after it, and so no alpha mask; 56, 108, 124:
// four masks inside it), of 32 bits (8 per channel) or 16 (4 per channel),
// rows bottom-up or top-down.
QByteArray bitFieldsLogo(int w, int h, int headerSize, int bits, bool topDown, LogoAlpha alpha)
{
    const QImage picture = roundLogo(w, h);
    // A shrink to half puts each centre on the edge between two pixels,
    // where the nearest pick takes the left and upper one: the even ones.
    auto shownByHalf = [](int x, int y) { return x % 2 == 0 && y % 2 == 0; };
    const bool wide = bits == 32;
    const quint32 masks[4] = {wide ? 0x00ff0000u : 0x0f00u, wide ? 0x0000ff00u : 0x00f0u,
                              wide ? 0x000000ffu : 0x000fu, wide ? 0xff000000u : 0xf000u};
    const int stride = ((w * bits + 31) / 32) * 4;
    QByteArray pixels(stride * h, '\0');
    for (int row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        char* out = pixels.data() + row * stride;
        for (int x = 0; x < w; ++x) {
            const QRgb c = picture.pixel(x, y);
            const int a = alpha == LogoAlpha::Soft     ? qAlpha(c) * (2 * h - y) / (2 * h)
                          : alpha == LogoAlpha::Opaque ? 255
                          : alpha == LogoAlpha::Clear  ? 0
                          : shownByHalf(x, y)          ? 0
                                                       : 200;
            if (wide)
                qToLittleEndian<quint32>(quint32(a) << 24 | (c & 0xffffffu), out + x * 4);
            else
                qToLittleEndian<quint16>(quint16((a >> 4) << 12 | (qRed(c) >> 4) << 8 |
                                                 (qGreen(c) >> 4) << 4 | qBlue(c) >> 4),
                                         out + x * 2);
        }
    }
    QByteArray header(headerSize, '\0');
    qToLittleEndian<quint32>(quint32(headerSize), header.data());
    qToLittleEndian<qint32>(w, header.data() + 4);
    qToLittleEndian<qint32>(topDown ? -h : h, header.data() + 8);
    qToLittleEndian<quint16>(1, header.data() + 12);
    qToLittleEndian<quint16>(quint16(bits), header.data() + 14);
    qToLittleEndian<quint32>(3, header.data() + 16); // BI_BITFIELDS
    qToLittleEndian<quint32>(quint32(pixels.size()), header.data() + 20);
    QByteArray masksAfter;
    if (headerSize == 40) {
        masksAfter.resize(12);
        for (int i = 0; i < 3; ++i)
            qToLittleEndian<quint32>(masks[i], masksAfter.data() + 4 * i);
    } else {
        for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
            qToLittleEndian<quint32>(masks[i], header.data() + 40 + 4 * i);
        if (headerSize >= 108)
            qToLittleEndian<quint32>(0x73524742, header.data() + 56); // LCS_sRGB
    }
    const int offset = 14 + headerSize + int(masksAfter.size());
    QByteArray file("BM");
    file.resize(14);
    qToLittleEndian<quint32>(quint32(offset + pixels.size()), file.data() + 2);
    qToLittleEndian<quint32>(0, file.data() + 6);
    qToLittleEndian<quint32>(quint32(offset), file.data() + 10);
    return file + header + masksAfter + pixels;
}

// `picture` over black, as a picture without alpha shows it.
QImage overBlack(const QImage& picture)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    return out;
}

// `picture` stretched to w x h as a logo is shown: each pixel is the one
// under its centre, (2i + 1) * from / (2 * to), the left or upper one where
// the centre lies on an edge (48 columns to 75 puts the centres of columns
// 12, 37 and 62 on edges, 36 rows to 50 those of rows 12 and 37).
QImage stretched(const QImage& picture, int w, int h)
{
    auto under = [](int i, int from, int to) { return ((2 * i + 1) * from - 1) / (2 * to); };
    QImage to(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            to.setPixel(x, y,
                        picture.pixel(under(x, picture.width(), w), under(y, picture.height(), h)));
    }
    return to;
}

// A sound file made by GStreamer from a second of test tone; empty when the
// elements are missing.
QString encodeTone(const TestEnvironment& env, const QString& name, const QString& encoder)
{
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty())
        return {};
    const QString path = env.file(name);
    QStringList args{QStringLiteral("-q"),
                     QStringLiteral("audiotestsrc"),
                     QStringLiteral("num-buffers=43"),
                     QStringLiteral("samplesperbuffer=1024"),
                     QStringLiteral("!"),
                     QStringLiteral("audio/x-raw,rate=44100,channels=2"),
                     QStringLiteral("!"),
                     QStringLiteral("audioconvert"),
                     QStringLiteral("!")};
    args += encoder.split(QLatin1Char(' '));
    args += {QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path};
    const ProcessRun r = runProcess(gst, args);
    return r.exitCode == 0 && QFileInfo(path).size() > 0 ? path : QString();
}

// Why a run did not say what was waited for.
QByteArray silence(QProcess& process, const QByteArray& out)
{
    // Takes what is waiting on standard error, so a later read would not see it again. The exit
    // code is given only for a process that has ended.
    return "out: " + out + " err: " + process.readAllStandardError() +
           (process.state() == QProcess::Running
                ? QByteArray(" (still running)")
                : " (ended with " + QByteArray::number(process.exitCode()) + ")");
}

// Designs whose picture is stored as its own JPEG or PNG bytes.
enum class PictureCase {
    Background,
    PlacedBackground,
    TiledBackground,
    FloatingLogo,
    AlphaLogo,
    StretchedAlphaLogo,
    MaskedAlphaLogo,
};

} // namespace

Q_DECLARE_METATYPE(Design)
Q_DECLARE_METATYPE(PictureCase)
Q_DECLARE_METATYPE(LogoAlpha)

class TestWindowsEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sameFramesAsLinux_data();
    void sameFramesAsLinux();
    void steppedClockMatchesJump_data();
    void steppedClockMatchesJump();
    void wipeShowsOnlyWhatItCrosses_data();
    void wipeShowsOnlyWhatItCrosses();
    void otherPictureFormats_data();
    void otherPictureFormats();
    void bitFieldsLogoAsLinux_data();
    void bitFieldsLogoAsLinux();
    void undecodablePictureIsRefused();
    void compressedTracksPlay_data();
    void compressedTracksPlay();
    void mp4ClipPlays_data();
    void mp4ClipPlays();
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
    // Builds `m` for both engines and compares the frames they show `ms`
    // in: the containers differ only in the engine, the frames by no more
    // than `tolerance` a channel. The Windows frame into `actual`.
    void compareWithLinux(const TestEnvironment& env, const TDesignModel& m, qint64 ms,
                          int tolerance, QImage* actual);

    // One session for the whole class: started before the first test, stopped after the last. The
    // tests take its environment for their own processes too, so that these share its display.
    WineSession m_wine{QStringLiteral("engine")};
};

void TestWindowsEngine::compareWithLinux(const TestEnvironment& env, const TDesignModel& m,
                                         qint64 ms, int tolerance, QImage* actual)
{
    const QString linuxScr = env.file(QStringLiteral("Linux.scr"));
    const QString windowsScr = env.file(QStringLiteral("Windows.scr"));
    const QByteArray linuxBytes = buildScr(env, m, linuxScr);
    const QByteArray windowsBytes = buildWindowsScr(env, m, windowsScr);
    // Only the engine differs: the index, design block and payload are the same bytes.
    QCOMPARE(windowsBytes.mid(container::kIndexOffset), linuxBytes.mid(container::kIndexOffset));
    const QImage expected = snapshot(env, linuxScr, ms, kScreen);
    *actual = windowsSnapshot(m_wine, env, windowsScr, ms, kScreen);
    const QString mismatch = frameMismatch(expected, *actual, tolerance);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestWindowsEngine::initTestCase()
{
    QString why;
    if (!m_wine.start(&why)) {
        // A reason that starts with "wineboot" means that Wine is there but did not come up, which
        // is a failure. Any other reason skips, and a skip here leaves out all the tests of the
        // class.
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
    // Both engines fade with the screen core's blend.
    QTest::addRow("Fade, half way") << Design::Fade << qint64(1100 + 705) << 0;
    QTest::addRow("Fade from black") << Design::Fade << qint64(4000) << 0;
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
        << Design::FadeBetweenScaledPictures << qint64(1100 + 705) << 0;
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
    QImage actual;
    compareWithLinux(env, makeDesign(env, design), ms, tolerance, &actual);
    if (QTest::currentTestFailed())
        return;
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

void TestWindowsEngine::steppedClockMatchesJump_data()
{
    QTest::addColumn<Design>("design");
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<int>("ms");
    QTest::addRow("fade, masked floating logo") << Design::Fade << 1 << true << 3217;
    // Mid-wipe: each frame composes only the strip the front crossed and
    // where the logo was and is.
    QTest::addRow("diagonal wipe, masked floating logo")
        << Design::WipeLeftTopToRightBottom << 1 << true << 1700;
    QTest::addRow("bottom to top wipe, circling logo")
        << Design::WipeBottomToTop << 3 << false << 1650;
}

void TestWindowsEngine::steppedClockMatchesJump()
{
    // A clock run up frame by frame, as a window's is, ends where a jump
    // straight to the moment ends: the fade blended per step, a wipe and
    // the logo redrawn only where they changed, the logo moved tick by tick.
    QFETCH(Design, design);
    QFETCH(int, effect);
    QFETCH(bool, mask);
    QFETCH(int, ms);
    TestEnvironment env;
    TDesignModel m = makeDesign(env, design);
    addLogo(env, m, effect, mask);
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, m, scr);
    const QImage jumped = windowsSnapshot(m_wine, env, scr, ms, kScreen);
    const QImage stepped = windowsSnapshot(m_wine, env, scr, ms, kScreen,
                                           {QStringLiteral("--step"), QStringLiteral("17")});
    const QString mismatch = frameMismatch(jumped, stepped, 0);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // The same moment as the Linux engine shows it.
    const QString fromLinux = frameMismatch(linuxFrame(env, m, ms), stepped, 0);
    QVERIFY2(fromLinux.isEmpty(), qPrintable(fromLinux));
}

void TestWindowsEngine::wipeShowsOnlyWhatItCrosses_data()
{
    QTest::addColumn<Design>("design");
    // A diagonal front's band of 16 rows is shown as one rectangle: at most
    // 16 columns more than it crossed, for each band of each frame.
    QTest::addColumn<bool>("bands");
    QTest::addRow("left to right") << Design::WipeLeftToRight << false;
    QTest::addRow("bottom to top") << Design::WipeBottomToTop << false;
    QTest::addRow("diagonal") << Design::WipeLeftTopToRightBottom << true;
}

void TestWindowsEngine::wipeShowsOnlyWhatItCrosses()
{
    // A window's three seconds of a wipe send it the whole screen three
    // times (the first frame, black; the first picture's cut; the wipe's
    // start), and besides only what the front newly covered: the screen
    // once in all, not all the front has covered at every frame.
    QFETCH(Design, design);
    QFETCH(bool, bands);
    if (!m_wine.hasDisplay())
        QSKIP("Xvfb cannot be started");
    TestEnvironment env;
    const TDesignModel m = makeDesign(env, design);
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, m, scr);
    const EngineResult r = m_wine.run(
        scr, {QStringLiteral("--window"), QStringLiteral("--size"), QStringLiteral("320x240"),
              QStringLiteral("--exit-after"), QStringLiteral("3000")});
    QVERIFY2(r.exitCode == 0, runReport(r).constData());
    const QRegularExpressionMatch f =
        QRegularExpression(QStringLiteral("frames (\\d+) .* pixels (\\d+)"))
            .match(QString::fromLatin1(r.err));
    QVERIFY2(f.hasMatch(), r.err.constData());
    const long long frames = f.captured(1).toLongLong();
    const long long pixels = f.captured(2).toLongLong();
    const long long screen = 320 * 240;
    // The three whole screens, and the front's strips besides.
    QVERIFY2(pixels > 3 * screen, qPrintable(QString::number(pixels)));
    const long long slack = bands ? frames * (240 / 16) * 16 * 16 : 0;
    QVERIFY2(pixels <= 4 * screen + slack,
             qPrintable(QStringLiteral("%1 pixels in %2 frames").arg(pixels).arg(frames)));
}

void TestWindowsEngine::otherPictureFormats_data()
{
    QTest::addColumn<PictureCase>("picture");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("tolerance");
    // The reference is the picture as Qt decodes it, stored as a BMP and
    // shown by the Linux engine. PNG decoders agree to the bit; JPEG
    // decoders may round their colour conversion and upsampling apart by
    // a few steps (the system's WIC, Wine's libjpeg and Qt's libjpeg-turbo:
    // up to 5 between the last two on these pictures).
    QTest::addRow("JPEG background") << PictureCase::Background << QByteArray("JPG") << 8;
    QTest::addRow("PNG background") << PictureCase::Background << QByteArray("PNG") << 0;
    QTest::addRow("PNG background, placed")
        << PictureCase::PlacedBackground << QByteArray("PNG") << 0;
    QTest::addRow("JPEG background, tiled")
        << PictureCase::TiledBackground << QByteArray("JPG") << 8;
    QTest::addRow("GIF background, placed")
        << PictureCase::PlacedBackground << QByteArray("GIF") << 0;
    QTest::addRow("TIFF background") << PictureCase::Background << QByteArray("TIFF") << 0;
    QTest::addRow("JPEG logo, floating") << PictureCase::FloatingLogo << QByteArray("JPG") << 8;
    // Blended by the engine's own rounding, Qt's by its own: a step apart.
    QTest::addRow("PNG logo with alpha") << PictureCase::AlphaLogo << QByteArray("PNG") << 2;
    QTest::addRow("PNG logo with alpha, stretched")
        << PictureCase::StretchedAlphaLogo << QByteArray("PNG") << 2;
    // A chosen mask wins: the logo lies over black and the mask cuts it.
    QTest::addRow("PNG logo with alpha and a mask")
        << PictureCase::MaskedAlphaLogo << QByteArray("PNG") << 0;
}

void TestWindowsEngine::otherPictureFormats()
{
    QFETCH(PictureCase, picture);
    QFETCH(QByteArray, format);
    QFETCH(int, tolerance);
    TestEnvironment env;
    const bool logo = picture >= PictureCase::FloatingLogo;
    const bool alpha = picture >= PictureCase::AlphaLogo;
    // The picture as its own file, and as Qt reads it back.
    QImage source;
    if (alpha) {
        source = roundLogo(48, 36);
    } else {
        const QSize size = picture == PictureCase::Background         ? kScreen
                           : picture == PictureCase::PlacedBackground ? QSize(101, 77)
                           : logo                                     ? QSize(48, 36)
                                                                      : QSize(37, 23);
        // Smooth shades: a JPEG of sharp detail would measure its encoder's
        // ringing, which each decoder smooths its own way.
        source = QImage(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                source.setPixelColor(x, y,
                                     QColor(x * 255 / size.width(), y * 255 / size.height(),
                                            (x + y) * 255 / (size.width() + size.height())));
        }
    }
    const QString file = env.file(QStringLiteral("picture.") + QString::fromLatin1(format));
    if (format == "GIF" || format == "TIFF") {
        // Qt writes neither everywhere: ImageMagick makes them from a PNG.
        const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            QSKIP("ImageMagick's convert is not installed");
        const QString png = env.file(QStringLiteral("source.png"));
        QVERIFY(source.save(png, "PNG"));
        const ProcessRun r = runProcess(convert, {png, file});
        QVERIFY2(r.exitCode == 0, r.err.constData());
    } else {
        QVERIFY(source.save(file, format.constData(), 95));
    }
    const QByteArray bytes = readFile(file);
    const QImage decoded(file);
    QVERIFY(!decoded.isNull());
    // What a BMP of it holds: the picture over black.
    const QString reference = env.file(QStringLiteral("reference.bmp"));
    QVERIFY(overBlack(decoded).save(reference, "BMP"));

    TDesignModel m;
    QByteArray key = "BgPointer0";
    qint64 ms = 100;
    if (!logo) {
        addBackground(m, reference, 0, 1, 100000, 13, -9);
        m.Bg[0].BgPosX = picture == PictureCase::Background ? 0 : 13;
        m.Bg[0].BgPosY = picture == PictureCase::Background ? 0 : -9;
        m.Bg[0].BgTiled = picture == PictureCase::TiledBackground;
    } else {
        m = twoPictures(env, 1);
        addLogo(env, m, picture == PictureCase::FloatingLogo ? 1 : 0,
                picture == PictureCase::MaskedAlphaLogo);
        m.ImageFile = reference;
        if (picture == PictureCase::StretchedAlphaLogo) {
            m.ImageWidth = 75;
            m.ImageHeight = 50;
        }
        key = "ImagePointer";
        ms = 1100 + 600;
    }
    const QString windowsScr = env.file(QStringLiteral("Windows.scr"));
    const QByteArray bmpBytes = buildWindowsScr(env, m, windowsScr);
    const QByteArray windowsBytes = withPictureEntry(bmpBytes, key, bytes);
    QVERIFY(!windowsBytes.isEmpty());
    QVERIFY(writeFile(windowsScr, windowsBytes));

    QImage expected;
    QImage background;
    if (alpha && picture != PictureCase::MaskedAlphaLogo) {
        // The frame without the logo as the Linux engine shows it (a
        // cross-check), and over it the logo by its alpha, stretched and
        // placed by hand.
        TDesignModel plain = m;
        plain.ImageScr = false;
        background = linuxFrame(env, plain, ms);
        QVERIFY(!background.isNull());
        const QImage shown = picture == PictureCase::StretchedAlphaLogo
                                 ? stretched(decoded, m.ImageWidth, m.ImageHeight)
                                 : decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        expected = background;
        QPainter p(&expected);
        // A still logo stands at the centre: 320 / 2 - 75 / 2 = 123 and
        // 240 / 2 - 50 / 2 = 95 stretched, (136, 102) as it is.
        p.drawImage(picture == PictureCase::StretchedAlphaLogo ? QPoint(123, 95) : QPoint(136, 102),
                    shown);
    } else {
        expected = linuxFrame(env, m, ms);
    }
    const QImage actual = windowsSnapshot(m_wine, env, windowsScr, ms, kScreen);
    const QString mismatch = frameMismatch(expected, actual, tolerance);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    if (!background.isNull()) {
        // The edges are blended: there are pixels between the logo's red
        // and the background's, which drawing it opaque would not leave.
        int blended = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const int red = qRed(actual.pixel(x, y));
                const int under = qRed(background.pixel(x, y));
                blended += red < 220 && red - under > 20;
            }
        }
        QVERIFY2(blended > 20, qPrintable(QString::number(blended)));
    }
}

void TestWindowsEngine::bitFieldsLogoAsLinux_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("topDown");
    QTest::addColumn<LogoAlpha>("alpha");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("blended");
    QTest::addColumn<int>("tolerance");
    const QSize own;
    // Blended by the engine's own rounding, Qt's by its own: a step apart.
    QTest::addRow("32-bit V5, soft alpha")
        << 124 << 32 << false << LogoAlpha::Soft << own << false << true << 2;
    QTest::addRow("32-bit V5, soft alpha, stretched")
        << 124 << 32 << false << LogoAlpha::Soft << QSize(75, 50) << false << true << 2;
    QTest::addRow("16-bit V4, soft alpha, top-down")
        << 108 << 16 << true << LogoAlpha::Soft << own << false << true << 2;
    QTest::addRow("32-bit, 56-byte header, soft alpha")
        << 56 << 32 << false << LogoAlpha::Soft << own << false << true << 2;
    // No alpha mask in a 40-byte header: the fourth byte is not alpha.
    QTest::addRow("32-bit, 40-byte header and masks")
        << 40 << 32 << false << LogoAlpha::Soft << own << false << false << 0;
    QTest::addRow("opaque everywhere")
        << 124 << 32 << false << LogoAlpha::Opaque << own << false << false << 0;
    // An alpha clear everywhere is no alpha: the colours show as they are.
    QTest::addRow("clear everywhere")
        << 124 << 32 << false << LogoAlpha::Clear << own << false << false << 0;
    // Decided at the drawing size: what the shrink keeps is clear everywhere.
    QTest::addRow("shrunk to its clear pixels")
        << 124 << 32 << false << LogoAlpha::ClearWhereShown << QSize(24, 18) << false << false << 0;
    // A chosen mask wins: the logo lies over black and the mask cuts it.
    QTest::addRow("soft alpha and a mask")
        << 124 << 32 << false << LogoAlpha::Soft << own << true << false << 0;
}

void TestWindowsEngine::bitFieldsLogoAsLinux()
{
    QFETCH(int, headerSize);
    QFETCH(int, bits);
    QFETCH(bool, topDown);
    QFETCH(LogoAlpha, alpha);
    QFETCH(QSize, size);
    QFETCH(bool, mask);
    QFETCH(bool, blended);
    QFETCH(int, tolerance);
    TestEnvironment env;
    TDesignModel m = twoPictures(env, 1);
    addLogo(env, m, 0, mask);
    m.ImageFile = env.file(QStringLiteral("alpha.bmp"));
    QVERIFY(writeFile(m.ImageFile, bitFieldsLogo(48, 36, headerSize, bits, topDown, alpha)));
    if (size.isValid()) {
        m.ImageWidth = size.width();
        m.ImageHeight = size.height();
    }
    const qint64 ms = 1100 + 600;
    QImage actual;
    compareWithLinux(env, m, ms, tolerance, &actual);
    if (QTest::currentTestFailed())
        return;

    // Both engines could agree on the wrong thing: against the frame
    // without the logo, a blended logo leaves pixels between its red and
    // the background's; one drawn without alpha covers its place.
    TDesignModel plain = m;
    plain.ImageScr = false;
    const QImage background = linuxFrame(env, plain, ms, QStringLiteral("Plain.scr"));
    QVERIFY(!background.isNull());
    int between = 0;
    int changed = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const int red = qRed(actual.pixel(x, y));
            between += red < 220 && red - qRed(background.pixel(x, y)) > 20;
            changed += actual.pixel(x, y) != background.pixel(x, y);
        }
    }
    const QSize shown = size.isValid() ? size : QSize(48, 36);
    if (blended) {
        QVERIFY2(between > 20, qPrintable(QString::number(between)));
    } else {
        QCOMPARE(between, 0);
        QVERIFY2(changed > shown.width() * shown.height() / 2,
                 qPrintable(QString::number(changed)));
    }
}

void TestWindowsEngine::undecodablePictureIsRefused()
{
    // A PNG signature over bytes that are no picture: the damaged
    // container's message, nothing written.
    TestEnvironment env;
    const TDesignModel m = makeDesign(env, Design::PlacedPicture);
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    const QByteArray bytes =
        withPictureEntry(buildWindowsScr(env, m, scr), "BgPointer0",
                         QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300, 'x'));
    QVERIFY(writeFile(scr, bytes));
    const QString bmp = env.file(QStringLiteral("frame.bmp"));
    const EngineResult r =
        m_wine.run(scr, {QStringLiteral("--snapshot"), QStringLiteral("100"), winePath(bmp)});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("damaged screensaver container: background picture 0 at 550000 is "
                            "not a readable picture"),
             r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(bmp));
}

void TestWindowsEngine::compressedTracksPlay_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("decodable");
    QTest::addRow("WAV") << QStringList{QStringLiteral("wav")} << true;
    QTest::addRow("MP3") << QStringList{QStringLiteral("mp3")} << true;
    QTest::addRow("AAC in M4A") << QStringList{QStringLiteral("m4a")} << true;
    // The playlist goes on after a decoded track, and to the next decoded one.
    QTest::addRow("MP3, then WAV, then AAC")
        << QStringList{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a")} << true;
    QTest::addRow("damaged MP3") << QStringList{QStringLiteral("bad")} << false;
}

void TestWindowsEngine::compressedTracksPlay()
{
    QFETCH(QStringList, kinds);
    QFETCH(bool, decodable);
    if (!m_wine.hasDisplay())
        QSKIP("Xvfb cannot be started");
    TestEnvironment env;
    TDesignModel m = makeDesign(env, Design::Tiled);
    m.AudioEnabled = true;
    for (const QString& kind : kinds) {
        const QString name = QStringLiteral("tone%1.").arg(m.AudioNo) + kind;
        QString track;
        if (kind == QLatin1String("wav")) {
            track = writeWav(env.file(name), 1000);
        } else if (kind == QLatin1String("mp3")) {
            track = encodeTone(env, name, QStringLiteral("lamemp3enc ! id3v2mux"));
        } else if (kind == QLatin1String("m4a")) {
            track = encodeTone(env, name, QStringLiteral("avenc_aac ! mp4mux"));
        } else {
            track = env.file(name);
            QVERIFY(writeFile(track, QByteArray("ID3\x04\0\0\0\0\0\x10") + QByteArray(4000, 'x')));
        }
        if (track.isEmpty())
            QSKIP("GStreamer cannot make the sound file here (encoder missing)");
        m.Audio[size_t(m.AudioNo)].AudioFile = track;
        ++m.AudioNo;
    }
    // One after another, then a pause longer than the run.
    m.Audio[size_t(m.AudioNo - 1)].TimeBetweenTracks = 10;
    const QString scr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, m, scr);
    // Each track lasts a second; the last one is started with time to spare.
    const int runMs = 1500 + 1500 * int(kinds.size() - 1);
    const EngineResult r = m_wine.run(
        scr, {QStringLiteral("--window"), QStringLiteral("--size"), QStringLiteral("160x120"),
              QStringLiteral("--exit-after"), QString::number(runMs)});
    QVERIFY2(r.exitCode == 0, runReport(r).constData());
    const QString out = QString::fromUtf8(r.out).remove(QLatin1Char('\r'));
    const QString err = QString::fromUtf8(r.err);
    if (!decodable) {
        QVERIFY2(err.contains(QStringLiteral("sound file 0 cannot be played")),
                 runReport(r).constData());
        QVERIFY2(out.contains(QStringLiteral("track 0 cannot be played\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("ended by time")), qPrintable(out));
        return;
    }
    if (err.contains(QStringLiteral("has no decoder")) ||
        err.contains(QStringLiteral("has no Media Foundation")))
        QSKIP(qPrintable(QStringLiteral("Wine's Media Foundation cannot decode %1 here: %2")
                             .arg(kinds.join(QLatin1Char(' ')), err.trimmed())));
    QVERIFY2(!err.contains(QStringLiteral("cannot be played")), runReport(r).constData());
    for (int j = 0; j < kinds.size(); ++j) {
        // Started once, in its second; a compressed one decoded to about
        // that second (encoders add a few frames of padding).
        const QRegularExpression line(
            QStringLiteral("track %1 started 1(, decoded (\\d+) ms)?\n").arg(j));
        const QRegularExpressionMatch match = line.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        QCOMPARE(match.hasCaptured(2), kinds[j] != QLatin1String("wav"));
        if (match.hasCaptured(2)) {
            const int decodedMs = match.captured(2).toInt();
            QVERIFY2(decodedMs >= 950 && decodedMs <= 1150, qPrintable(out));
        }
    }
}

void TestWindowsEngine::mp4ClipPlays_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("damaged");
    QTest::addRow("first frame") << qint64(20) << false;
    QTest::addRow("eighth frame") << qint64(300) << false;
    QTest::addRow("third frame, second round") << qint64(400 + 90) << false;
    QTest::addRow("damaged clip") << qint64(20) << true;
}

void TestWindowsEngine::mp4ClipPlays()
{
    // An H.264 MP4 clip, as a build for Windows stores it, decoded by Media
    // Foundation: the same frames at the same moments as the Linux engine
    // shows, within what two decoders' colour conversions differ by.
    QFETCH(qint64, ms);
    QFETCH(bool, damaged);
    TestEnvironment env;
    TDesignModel m = makeDesign(env, Design::Video);
    const QString clip = env.file(QStringLiteral("clip.mp4"));
    // Ten frames of a ball moving over the colour bars, 25 a second, in
    // 4:2:0 as builds store it: left to itself x264enc may pick 4:4:4 (High
    // 4:4:4 Predictive), which Windows' H.264 decoder does not take.
    const ProcessRun made = runProcess(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=10"),
         QStringLiteral("pattern=smpte"), QStringLiteral("horizontal-speed=4"), QStringLiteral("!"),
         QStringLiteral("video/x-raw,format=I420,width=64,height=48,framerate=25/1"),
         QStringLiteral("!"), QStringLiteral("x264enc"), QStringLiteral("!"),
         QStringLiteral("mp4mux"), QStringLiteral("!"), QStringLiteral("filesink"),
         QStringLiteral("location=") + clip});
    if (made.exitCode != 0)
        QSKIP("GStreamer cannot make an H.264 clip here (x264enc missing)");
    if (damaged) {
        QByteArray bytes = readFile(clip);
        bytes.truncate(bytes.size() / 3);
        QVERIFY(writeFile(clip, bytes));
    }
    m.VideoFile = clip;
    const QString windowsScr = env.file(QStringLiteral("Windows.scr"));
    buildWindowsScr(env, m, windowsScr);
    const QStringList args{QStringLiteral("--snapshot"), QString::number(ms),
                           winePath(env.file(QStringLiteral("mp4.bmp"))), QStringLiteral("--size"),
                           QStringLiteral("320x240")};
    const EngineResult r = m_wine.run(windowsScr, args);
    QVERIFY2(r.exitCode == 0, runReport(r).constData());
    const QImage actual =
        QImage(env.file(QStringLiteral("mp4.bmp"))).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!actual.isNull());
    const QString err = QString::fromUtf8(r.err);
    // The rest of the saver is drawn whatever became of the clip.
    const QImage expected = linuxFrame(env, m, ms);
    QVERIFY(!expected.isNull());
    const QRect clipArea(kScreen.width() - 64, kScreen.height() - 48, 64, 48);
    QString first;
    QImage outside = expected;
    QImage outsideActual = actual;
    for (QImage* image : {&outside, &outsideActual}) {
        QPainter p(image);
        p.fillRect(clipArea, Qt::black);
    }
    QCOMPARE(differences(outside, outsideActual, 0, &first), 0);
    if (damaged) {
        QCOMPARE(err.count(QStringLiteral("the video cannot be played")), 1);
        return;
    }
    if (err.contains(QStringLiteral("has no decoder")) ||
        err.contains(QStringLiteral("has no Media Foundation")))
        QSKIP(qPrintable(QStringLiteral("Wine's Media Foundation cannot decode H.264 in MP4 "
                                        "here, so only the rest of the frame is compared: ") +
                         err.trimmed()));
    QVERIFY2(!err.contains(QStringLiteral("cannot be played")), runReport(r).constData());
    const int n = differences(expected.copy(clipArea), actual.copy(clipArea), 40, &first);
    QVERIFY2(n <= 64 * 48 / 50,
             qPrintable(QStringLiteral("%1 pixels differ, first at %2").arg(n).arg(first)));
    // The clip shows, not the picture behind it.
    QVERIFY(differences(actual.copy(clipArea),
                        QImage(env.file(QStringLiteral("a.bmp")))
                            .copy(clipArea)
                            .convertToFormat(QImage::Format_RGB32),
                        40, &first) > 64 * 48 / 2);
}

void TestWindowsEngine::damagedContainerIsRefused_data()
{
    // The number of bytes to keep, or, when negative, how many to cut off the end: -1000 leaves
    // all but the last 1000.
    QTest::addColumn<qint64>("keep");
    QTest::addColumn<QString>("message");
    QTest::addRow("cut inside the payload") << qint64(-1000) << QStringLiteral("damaged");
    QTest::addRow("cut inside the design block")
        << qint64(container::kDesignOffset + 100) << QStringLiteral("damaged");
    // With nothing behind the engine the file is no container at all, which has a message of its
    // own, different from a container that was cut short.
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
    // A refusal is exit code 1 and one line on standard error, and the snapshot file is not
    // created.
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
    // The empty third text must keep its line, the ampersand must come through as it is, and the
    // umlaut must survive the way through the container and the UTF-8 output.
    const QStringList texts{QStringLiteral("Night Sky"), QStringLiteral("by Ann & Bo"), QString(),
                            QStringLiteral("ann@example.org"), QStringLiteral("Grüße")};
    const QStringList plain{QStringLiteral("Tessaloom screensaver " TESSALOOM_VERSION)};
    // The "Config" bitmap (60 x 40) above the five texts.
    const QStringList shown = QStringList{QStringLiteral("bitmap 60x40")} + texts;
    QTest::addRow("personalised, /c") << true << QStringLiteral("/c") << shown;
    QTest::addRow("personalised, /c:HWND") << true << QStringLiteral("/c:1234") << shown;
    // Run without any argument, the engine shows its configuration as well, and the switch works
    // in either case.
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
    // lines[0] is the bitmap, so text i stands at i + 1. The plain rows have a single line, so the
    // list may be read this way only for the personalised ones.
    for (int i = 0; i < 5; ++i)
        texts[size_t(i)] = personalised ? lines[i + 1] : QString();
    buildWindowsScr(env, m, scr,
                    personalised ? gradientBmp(env, QStringLiteral("config.bmp"), 60, 40, 2)
                                 : QString(),
                    texts);
    QStringList args;
    // An empty column means no argument at all, which is not the same as passing an empty one.
    if (!argument.isEmpty())
        args << argument;
    args << QStringLiteral("--print-config");
    const EngineResult r = m_wine.run(scr, args);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The carriage returns of Windows line ends are removed first. The rest must match exactly,
    // down to the newline after the last line.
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
    // The report has to name the whole screen of 800 x 600 from its corner, with a window that is
    // visible and above the others. The last line shows that the time limit ended the run, not
    // some stray input.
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
    // The first move of 2 pixels is within what is ignored; the 30 that follow are what ends the
    // run.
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
    m_wine.startProgram(
        run, scr, {QStringLiteral("/s"), QStringLiteral("--exit-after"), QStringLiteral("3000")});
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
    m_wine.startProgram(
        first, scr,
        {QStringLiteral("/s"), QStringLiteral("--exit-after"), QStringLiteral("60000")});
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
    m_wine.startProgram(host, scr,
                        {QStringLiteral("--window"), QStringLiteral("--size"),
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
    QVERIFY2(bad.err.contains("/p needs a window ID"), bad.err.constData());
}

// The windows belong to the processes the tests start. The tests themselves only handle pictures
// and processes, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestWindowsEngine)
#include "tst_windowsengine.moc"
