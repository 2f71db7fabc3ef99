// Clips of the kinds people have (phone MP4 and MOV, web WebM and MKV, TS
// recordings, FFmpeg's raw AVI) open in the designer through the same
// GStreamer path the screensaver plays them with: upright, at their
// length, without their sound track, and a damaged one with our message.

#include "platform/errors.h"
#include "platform/video/videodecoder.h"
#include "tests/enginefixture.h"

#include <QDir>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {
const QSize kClip(64, 48);
const QColor kTop(255, 0, 0);
const QColor kBottom(0, 0, 255);
constexpr int kFrames = 10;
constexpr int kFps = 10;
// Lossy codecs at this size blur the colours a little.
constexpr int kTolerance = 48;

bool elementExists(const QString& name)
{
    return runProcess(QStringLiteral("gst-inspect-1.0"), {QStringLiteral("--exists"), name})
               .exitCode == 0;
}

// The picture every clip shows: red over blue, so a turn or a flip shows.
QString writeTwoColourPicture(const TestEnvironment& env)
{
    QImage image(kClip, QImage::Format_RGB32);
    image.fill(kBottom);
    for (int y = 0; y < kClip.height() / 2; ++y)
        for (int x = 0; x < kClip.width(); ++x)
            image.setPixelColor(x, y, kTop);
    const QString path = env.file(QStringLiteral("two.png"));
    return image.save(path) ? path : QString();
}

// `kFrames` frames of the picture at `kFps`, through `encoder` (gst-launch-1.0
// words) into `muxer`, with a Vorbis sound track beside when `withSound`.
QString writeClip(const TestEnvironment& env, const QString& name, const QStringList& encoder,
                  const QString& muxer, bool withSound = false)
{
    const QString picture = writeTwoColourPicture(env);
    const QString path = env.file(name);
    QStringList args{QStringLiteral("-q"),       muxer,
                     QStringLiteral("name=mux"), QStringLiteral("!"),
                     QStringLiteral("filesink"), QStringLiteral("location=") + path};
    args << QStringLiteral("filesrc") << QStringLiteral("location=") + picture
         << QStringLiteral("!") << QStringLiteral("pngdec") << QStringLiteral("!")
         << QStringLiteral("imagefreeze") << QStringLiteral("num-buffers=%1").arg(kFrames)
         << QStringLiteral("!") << QStringLiteral("video/x-raw,framerate=%1/1").arg(kFps)
         << QStringLiteral("!") << QStringLiteral("videoconvert") << QStringLiteral("!")
         << QStringLiteral("video/x-raw,format=I420") << QStringLiteral("!") << encoder
         << QStringLiteral("!") << QStringLiteral("mux.");
    if (withSound)
        args << QStringLiteral("audiotestsrc") << QStringLiteral("num-buffers=10")
             << QStringLiteral("!") << QStringLiteral("vorbisenc") << QStringLiteral("!")
             << QStringLiteral("mux.");
    const ProcessRun run = runProcess(QStringLiteral("gst-launch-1.0"), args);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        qWarning("gst-launch-1.0 made no %s: %s", qPrintable(name), run.err.constData());
        return {};
    }
    return path;
}

QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

// Turns an MP4's video track by 90 degrees as a phone held upright records
// it: the track header's display matrix, the picture itself unchanged.
bool rotateMp4Track(const QString& path)
{
    QByteArray bytes = readFile(path);
    const qsizetype tkhd = bytes.indexOf("tkhd");
    if (tkhd < 0 || tkhd + 4 + 1 > bytes.size())
        return false;
    // Version 1 headers hold 64-bit times.
    const qsizetype matrix = tkhd + 4 + 4 + (bytes[tkhd + 4] == 1 ? 32 : 20) + 16;
    if (matrix + 36 > bytes.size())
        return false;
    const quint32 turned[9] = {0, 0x10000, 0, 0xffff0000u, 0, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[matrix + 4 * i + b] = char(turned[i] >> (24 - 8 * b));
    return writeFile(path, bytes);
}

// Opens `clip`, failing the test with the message when it does not open.
bool opens(TVideoDecoder& decoder, const QString& clip)
{
    try {
        decoder.open(clip);
        return true;
    } catch (const TError& e) {
        qWarning("%s", qPrintable(e.message()));
        return false;
    }
}

TDesignModel clipDesign(const TestEnvironment& env, const QString& clip)
{
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = solidBmp(env, QStringLiteral("black.bmp"), 60, 40, Qt::black);
    m.Bg[0].BgImgSpeed = 100;
    m.Bg[0].BgImgTrnTime = 5000;
    m.VideoScr = true;
    m.VideoFile = clip;
    m.HSize = 100;
    m.VSize = 76;
    m.Pos = VideoPosition::Center;
    return m;
}
} // namespace

class TestClipFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensEveryKind_data();
    void opensEveryKind();
    void portraitClipShowsUpright();
    void soundTrackIsNeverDecoded();
    void topDownRawAviPlaysUpright();
    void damagedMp4IsRefusedWithOurMessage_data();
    void damagedMp4IsRefusedWithOurMessage();
};

void TestClipFormats::opensEveryKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encoder");
    QTest::addColumn<QString>("muxer");
    QTest::addColumn<QStringList>("decoders"); // any one of them decodes it
    const QStringList h264{"openh264dec", "avdec_h264"};
    QTest::addRow("H.264 in MP4") << "clip.mp4" << words("openh264enc ! h264parse") << "mp4mux"
                                  << h264;
    QTest::addRow("H.264 in MOV") << "clip.mov" << words("openh264enc ! h264parse") << "qtmux"
                                  << h264;
    QTest::addRow("H.264 in MPEG-TS")
        << "clip.ts" << words("openh264enc ! h264parse") << "mpegtsmux" << h264;
    QTest::addRow("HEVC in MP4") << "clip.mp4" << words("x265enc ! h265parse") << "mp4mux"
                                 << QStringList{"avdec_h265", "libde265dec"};
    QTest::addRow("VP8 in MKV") << "clip.mkv" << words("vp8enc") << "matroskamux"
                                << QStringList{"vp8dec"};
    QTest::addRow("VP9 in WebM") << "clip.webm" << words("vp9enc") << "webmmux"
                                 << QStringList{"vp9dec", "avdec_vp9"};
    QTest::addRow("AV1 in MP4") << "clip.mp4" << words("av1enc cpu-used=8 ! av1parse") << "mp4mux"
                                << QStringList{"av1dec", "dav1ddec", "avdec_av1"};
    QTest::addRow("H.264 in M4V") << "clip.m4v" << words("openh264enc ! h264parse") << "mp4mux"
                                  << h264;
    QTest::addRow("MPEG-4 Part 2 in AVI") << "clip.avi" << words("avenc_mpeg4 ! mpeg4videoparse")
                                          << "avimux" << QStringList{"avdec_mpeg4"};
    QTest::addRow("MJPEG in MOV") << "clip.mov" << words("jpegenc") << "qtmux"
                                  << QStringList{"jpegdec", "avdec_mjpeg"};
}

void TestClipFormats::opensEveryKind()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encoder);
    QFETCH(QString, muxer);
    QFETCH(QStringList, decoders);
    if (!elementExists(encoder.first()))
        QSKIP(qPrintable(encoder.first() + QStringLiteral(" is not installed to make the clip")));
    if (std::none_of(decoders.begin(), decoders.end(), elementExists))
        QSKIP(qPrintable(QStringLiteral("no decoder here: ") + decoders.join(QLatin1Char(' '))));
    TestEnvironment env;
    const QString clip = writeClip(env, name, encoder, muxer);
    QVERIFY(!clip.isEmpty());

    TVideoDecoder decoder;
    QVERIFY(opens(decoder, clip));
    QCOMPARE(decoder.frameSize(), kClip);
    int frames = 0;
    TVideoFrame frame;
    qint64 last = -1;
    qint64 first = -1;
    while (decoder.next(frame)) {
        if (first < 0)
            first = frame.ptsMs;
        QCOMPARE(frame.image.size(), kClip);
        QVERIFY(frame.ptsMs > last);
        last = frame.ptsMs;
        QVERIFY(colourNear(frame.image.pixel(32, 8), kTop, kTolerance));
        QVERIFY(colourNear(frame.image.pixel(32, 40), kBottom, kTolerance));
        ++frames;
    }
    QCOMPARE(frames, kFrames);
    QCOMPARE(decoder.frameDurationMs(), qint64(1000 / kFps));
    // Known once a round has been played, where the container does not
    // declare it (MPEG-TS).
    // (A clip whose first frame is due later, as x265's are, lasts as long
    // from there.)
    const qint64 length = decoder.lengthMs() - first;
    QVERIFY2(length >= 900 && length <= 1100, qPrintable(QString::number(length)));
    // Round again from the first frame, at the size the preview asks for.
    decoder.rewind();
    QVERIFY(decoder.next(frame, QSize(32, 24)));
    QCOMPARE(frame.ptsMs, first);
    QCOMPARE(frame.image.size(), QSize(32, 24));
}

void TestClipFormats::portraitClipShowsUpright()
{
    if (!elementExists(QStringLiteral("openh264enc")))
        QSKIP("openh264enc is not installed to make the clip");
    TestEnvironment env;
    const QString clip =
        writeClip(env, QStringLiteral("phone.mp4"), words("openh264enc ! h264parse"), "mp4mux");
    QVERIFY(!clip.isEmpty());
    QVERIFY(rotateMp4Track(clip));

    // Turned clockwise: what was on top is now on the right.
    TVideoDecoder decoder;
    QVERIFY(opens(decoder, clip));
    QCOMPARE(decoder.frameSize(), kClip.transposed());
    TVideoFrame frame;
    QVERIFY(decoder.next(frame));
    QCOMPARE(frame.image.size(), kClip.transposed());
    QVERIFY(colourNear(frame.image.pixel(40, 32), kTop, kTolerance));
    QVERIFY(colourNear(frame.image.pixel(8, 32), kBottom, kTolerance));

    // The screensaver shows it the same way.
    const QString scr = env.file(QStringLiteral("Phone.scr"));
    TDesignModel m = clipDesign(env, clip);
    m.HSize = 76;
    m.VSize = 100;
    buildScr(env, m, scr);
    const QImage shot = snapshot(env, scr, 300, QSize(200, 150));
    QVERIFY(!shot.isNull());
    QVERIFY(colourNear(shot.pixel(125, 75), kTop, kTolerance));
    QVERIFY(colourNear(shot.pixel(75, 75), kBottom, kTolerance));
}

void TestClipFormats::soundTrackIsNeverDecoded()
{
    // Each element GStreamer makes is logged: the clip's video decoder is
    // made, its sound track's never.
    if (!elementExists(QStringLiteral("vorbisdec")))
        QSKIP("no Vorbis decoder here, so leaving it out would prove nothing");
    TestEnvironment env;
    const QString clip =
        writeClip(env, QStringLiteral("talk.webm"), words("vp8enc"), "webmmux", true);
    QVERIFY(!clip.isEmpty());
    QVERIFY(readFile(clip).contains("A_VORBIS"));

    TVideoDecoder decoder;
    QVERIFY(opens(decoder, clip));
    TVideoFrame frame;
    QVERIFY(decoder.next(frame));
    QVERIFY(colourNear(frame.image.pixel(32, 8), kTop, kTolerance));

    const QString scr = env.file(QStringLiteral("Talk.scr"));
    buildScr(env, clipDesign(env, clip), scr);
    QProcessEnvironment logged = QProcessEnvironment::systemEnvironment();
    logged.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    logged.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("GST_ELEMENT_FACTORY:4"));
    logged.insert(QStringLiteral("GST_DEBUG_NO_COLOR"), QStringLiteral("1"));
    const EngineResult r = runEngineIn(scr,
                                       {QStringLiteral("--snapshot"), QStringLiteral("300"),
                                        env.file(QStringLiteral("t.png")), QStringLiteral("--size"),
                                        QStringLiteral("200x150")},
                                       logged, 60000);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("creating element \"vp8dec\""), runReport(r).right(3000).constData());
    QVERIFY2(!r.err.contains("creating element \"vorbisdec\""),
             runReport(r).right(3000).constData());
    QVERIFY2(!r.err.contains("audiosink"), runReport(r).right(3000).constData());
}

void TestClipFormats::topDownRawAviPlaysUpright()
{
    TestEnvironment env;
    const QString clip =
        writeAvi(env.file(QStringLiteral("raw.avi")), kClip.width(), kClip.height(), 5, 25,
                 AviCodec::Rgb24TopDown, [](int, int, int y) { return y < 24 ? kTop : kBottom; });
    TVideoDecoder decoder;
    QVERIFY(opens(decoder, clip));
    QCOMPARE(decoder.frameSize(), kClip);
    TVideoFrame frame;
    QVERIFY(decoder.next(frame));
    QCOMPARE(frame.image.pixelColor(32, 8), kTop);
    QCOMPARE(frame.image.pixelColor(32, 40), kBottom);

    const QString scr = env.file(QStringLiteral("Raw.scr"));
    buildScr(env, clipDesign(env, clip), scr);
    const EngineResult r = runEngine(scr, {QStringLiteral("--snapshot"), QStringLiteral("100"),
                                           env.file(QStringLiteral("raw.png")),
                                           QStringLiteral("--size"), QStringLiteral("200x150")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.err.contains("cannot be played"), r.err.constData());
    const QImage shot = QImage(env.file(QStringLiteral("raw.png")));
    QVERIFY(colourNear(shot.pixel(100, 50), kTop, 8));
    QVERIFY(colourNear(shot.pixel(100, 100), kBottom, 8));
}

void TestClipFormats::damagedMp4IsRefusedWithOurMessage_data()
{
    QTest::addColumn<int>("keep"); // percent of the file kept, or -1: its frames garbled
    QTest::addColumn<QString>("cause");
    QTest::addRow("cut in half") << 50 << "no video stream in it can be read";
    QTest::addRow("frames garbled") << -1 << "";
}

void TestClipFormats::damagedMp4IsRefusedWithOurMessage()
{
    QFETCH(int, keep);
    QFETCH(QString, cause);
    if (!elementExists(QStringLiteral("openh264enc")))
        QSKIP("openh264enc is not installed to make the clip");
    TestEnvironment env;
    const QString clip =
        writeClip(env, QStringLiteral("clip.mp4"), words("openh264enc ! h264parse"), "mp4mux");
    QVERIFY(!clip.isEmpty());
    QByteArray bytes = readFile(clip);
    if (keep >= 0) {
        bytes = bytes.left(bytes.size() * keep / 100);
    } else {
        // Every byte of the coded pictures overwritten, the boxes kept.
        const qsizetype mdat = bytes.indexOf("mdat");
        QVERIFY(mdat > 0);
        const qsizetype moov = bytes.indexOf("moov");
        const qsizetype end = moov > mdat ? moov - 4 : bytes.size();
        for (qsizetype i = mdat + 4; i < end; ++i)
            bytes[i] = char(0xff);
    }
    const QString damaged = env.file(QStringLiteral("damaged.mp4"));
    QVERIFY(writeFile(damaged, bytes));
    TVideoDecoder decoder;
    try {
        decoder.open(damaged);
        QFAIL("the damaged clip opened");
    } catch (const TError& e) {
        QVERIFY2(e.message().startsWith(damaged + QStringLiteral(": ")), qPrintable(e.message()));
        const QString text = e.message().mid(damaged.size() + 2);
        if (cause.isEmpty())
            QVERIFY2(text.startsWith(QLatin1String("no video stream in it can be read")) ||
                         text.startsWith(QLatin1String("its video cannot be decoded")),
                     qPrintable(text));
        else
            QVERIFY2(text.startsWith(cause), qPrintable(text));
    }
    QVERIFY(!decoder.isOpen());
}

QTEST_MAIN(TestClipFormats)
#include "tst_clipformats.moc"
