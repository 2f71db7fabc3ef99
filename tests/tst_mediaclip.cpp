// The media layer: clips decoded by GStreamer from inside a larger file, at
// the frame that is due, round and round; sounds played to their end.

#include "media/clipplayer.h"
#include "media/soundplayer.h"
#include "platform/errors.h"
#include "tests/testsupport.h"

#include <QSignalSpy>
#include <QtTest>

#include <vector>

using namespace tlm;
using namespace tlm::test;

namespace {
// Frame f of the test clips: a colour that names it (channels in multiples
// of 51 come through the 8-bit palettes exactly).
QColor frameColour(int f)
{
    return QColor::fromRgb(51 * (f % 6), 51 * ((f + 2) % 6), 255 - 51 * (f % 6));
}

// `payload` with junk on both sides, as a container holds an entry.
TMediaSource embedded(const TestEnvironment& env, const QByteArray& payload)
{
    QByteArray file(1234, 'x');
    const qint64 offset = file.size();
    file += payload;
    // A trailing copy of the payload's start: a reader that runs past its
    // range would find more frames there.
    file += payload.left(payload.size() / 2);
    const QString path = env.file(QStringLiteral("container.bin"));
    writeFile(path, file);
    return {path, offset, payload.size(), {}};
}

bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestMediaClip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frameDueAtTime_data();
    void frameDueAtTime();
    void scaledToFrameSize();
    void fromMemory();
    void framesOutliveTheClip_data();
    void framesOutliveTheClip();
    void unplayableSourceRaises_data();
    void unplayableSourceRaises();
    void loopsWhilePlaying_data();
    void loopsWhilePlaying();
    void soundPlaysToItsEnd_data();
    void soundPlaysToItsEnd();
};

void TestMediaClip::frameDueAtTime_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("tolerance");
    QTest::addRow("24-bit") << int(AviCodec::Rgb24) << 2;
    QTest::addRow("8-bit palette") << int(AviCodec::Pal8) << 2;
    QTest::addRow("8-bit, palette changing") << int(AviCodec::Pal8Changing) << 2;
    QTest::addRow("run-length 8-bit") << int(AviCodec::Rle8) << 2;
    QTest::addRow("motion JPEG") << int(AviCodec::Mjpeg) << 24;
}

void TestMediaClip::frameDueAtTime()
{
    // Ten frames at 25 per second, read from inside a larger file: at each
    // moment the frame then due, exactly, for codecs without reordering.
    QFETCH(int, codec);
    QFETCH(int, tolerance);
    TestEnvironment env;
    const QByteArray avi =
        makeAvi(32, 24, 10, 25, AviCodec(codec), [](int f, int, int) { return frameColour(f); });
    const TMediaSource source = embedded(env, avi);
    for (const qint64 at : {qint64(0), qint64(39), qint64(40), qint64(130), qint64(399)}) {
        TClipPlayer player;
        player.setManualClock(true);
        player.open(source);
        QCOMPARE(player.length(), qint64(400));
        QCOMPARE(player.videoSize(), QSize(32, 24));
        player.advance(at);
        const QImage frame = player.currentFrame();
        QCOMPARE(frame.size(), QSize(32, 24));
        const QColor want = frameColour(int(at / 40));
        const QColor got = frame.pixelColor(16, 12);
        QVERIFY2(
            near(got, want, tolerance),
            qPrintable(QStringLiteral("%1 ms: %2 for %3").arg(at).arg(got.name(), want.name())));
    }
}

void TestMediaClip::scaledToFrameSize()
{
    TestEnvironment env;
    const TMediaSource source =
        embedded(env, makeAvi(32, 24, 3, 25, AviCodec::Rgb24,
                              [](int, int x, int) { return x < 16 ? Qt::red : Qt::blue; }));
    TClipPlayer player;
    player.setFrameSize(QSize(64, 20));
    player.open(source);
    const QImage frame = player.currentFrame();
    QCOMPARE(frame.size(), QSize(64, 20));
    QVERIFY(near(frame.pixelColor(4, 10), Qt::red, 8));
    QVERIFY(near(frame.pixelColor(60, 10), Qt::blue, 8));
}

void TestMediaClip::fromMemory()
{
    TClipPlayer player;
    player.setManualClock(true);
    player.open({QString(), 0, -1, makeAvi(16, 16, 4, 10, AviCodec::Rgb24, [](int f, int, int) {
                     return frameColour(f);
                 })});
    QCOMPARE(player.length(), qint64(400));
    player.advance(250);
    QVERIFY(near(player.currentFrame().pixelColor(8, 8), frameColour(2), 2));
}

void TestMediaClip::framesOutliveTheClip_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("tolerance");
    QTest::addRow("24-bit") << int(AviCodec::Rgb24) << 2;
    QTest::addRow("motion JPEG") << int(AviCodec::Mjpeg) << 24;
}

// A frame shown keeps its pixels while the decoder goes on, after a rewind
// and after the clip is closed, and a change to a copy of it stays there.
void TestMediaClip::framesOutliveTheClip()
{
    QFETCH(int, codec);
    QFETCH(int, tolerance);
    std::vector<QImage> kept;
    {
        TClipPlayer player;
        player.setManualClock(true);
        player.open({QString(), 0, -1,
                     makeAvi(32, 24, 10, 25, AviCodec(codec),
                             [](int f, int, int) { return frameColour(f); })});
        for (int f = 0; f < 10; ++f) {
            if (f > 0)
                player.advance(40);
            kept.push_back(player.currentFrame());
        }
        player.close();
    }
    QImage changed = kept[3];
    changed.setPixel(16, 12, qRgb(1, 2, 3));
    QCOMPARE(changed.pixel(16, 12), qRgb(1, 2, 3));
    for (int f = 0; f < 10; ++f) {
        const QColor got = kept[size_t(f)].pixelColor(16, 12);
        QVERIFY2(near(got, frameColour(f), tolerance),
                 qPrintable(QStringLiteral("frame %1: %2 for %3")
                                .arg(f)
                                .arg(got.name(), frameColour(f).name())));
    }
}

void TestMediaClip::unplayableSourceRaises_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("cause");
    const QByteArray avi = makeAvi(16, 16, 3, 25);
    QTest::addRow("no video") << QByteArray("plain text, no clip at all") << qint64(-1)
                              << QString();
    QTest::addRow("range beyond the file")
        << avi << qint64(avi.size() + 100) << QStringLiteral("no longer holds");
    QTest::addRow("empty range") << avi << qint64(0) << QString();
}

void TestMediaClip::unplayableSourceRaises()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, length);
    QFETCH(QString, cause);
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("clip.bin"));
    writeFile(path, bytes);
    TClipPlayer player;
    try {
        player.open({path, 0, length, {}});
        QFAIL("opened");
    } catch (const TError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
    }
    QVERIFY(!player.isOpen());
    QVERIFY(player.currentFrame().isNull());
}

void TestMediaClip::loopsWhilePlaying_data()
{
    QTest::addColumn<QByteArray>("clip");
    QTest::addColumn<int>("last");
    const QByteArray whole =
        makeAvi(16, 16, 4, 25, AviCodec::Rgb24, [](int f, int, int) { return frameColour(f); });
    QTest::addRow("whole") << whole << 3;
    // Cut in its third frame, without an index: it plays what it has.
    const qsizetype frameBytes = 16 * 3 * 16 + 8;
    QTest::addRow("cut in its frames")
        << whole.left(whole.indexOf("00db") + 2 * frameBytes + frameBytes / 2) << 1;
}

void TestMediaClip::loopsWhilePlaying()
{
    // On the wall clock the clip starts again after its last frame: its
    // first frame comes back, more than once.
    QFETCH(QByteArray, clip);
    QFETCH(int, last);
    TClipPlayer player;
    player.open({QString(), 0, -1, clip});
    int firstShown = 0;
    bool sawLast = false;
    connect(&player, &TClipPlayer::frameChanged, this, [&] {
        const QColor c = player.currentFrame().pixelColor(8, 8);
        if (near(c, frameColour(last), 2))
            sawLast = true;
        else if (sawLast && near(c, frameColour(0), 2)) {
            ++firstShown;
            sawLast = false;
        }
    });
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(firstShown >= 2, 20000);
    player.stop();
}

void TestMediaClip::soundPlaysToItsEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("WAV") << makeWav(200);
    QTest::addRow("MIDI") << makeMidi(1);
}

void TestMediaClip::soundPlaysToItsEnd()
{
    QFETCH(QByteArray, bytes);
    TestEnvironment env;
    TSoundPlayer player;
    player.open(embedded(env, bytes));
    QSignalSpy completed(&player, &TSoundPlayer::completed);
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 20000);
    QCOMPARE(player.errorString(), QString());
}

QTEST_MAIN(TestMediaClip)
#include "tst_mediaclip.moc"
