// What a running engine puts on an X server is its snapshot's picture,
// whether its frames go from memory it shares with the server or, on a
// server without MIT-SHM, through Qt's backing store; offscreen, windows
// always use the backing store.

#include "engine/enginedesign.h"
#include "engine/enginewindow.h"
#include "tests/sessionfixture.h"

#include <QtTest>

#include <memory>

using namespace tlm;
using namespace tlm::test;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

QColor firstPicture(int x, int y)
{
    return QColor(x % 256, y % 256, 40);
}

QColor secondPicture(int x, int y)
{
    return QColor(200, (x * 3) % 256, (y * 5) % 256);
}

// A picture wiped in over another, then shown for an hour, with a clip
// whose every frame is the same in the middle: after the first second the
// screen no longer changes.
TDesignModel settlingDesign(const TestEnvironment& env)
{
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    m.BgImgCount = 2;
    // Each is shown at its own size, the first for 200 ms, the second for an hour.
    m.Bg[0].BgFileName =
        writeBmp(env.file(QStringLiteral("first.bmp")), kWidth, kHeight, 24, firstPicture);
    m.Bg[0].BgImgSpeed = 1;
    m.Bg[0].BgImgTrnTime = 200;
    m.Bg[1].BgFileName =
        writeBmp(env.file(QStringLiteral("second.bmp")), kWidth, kHeight, 24, secondPicture);
    m.Bg[1].BgImgSpeed = 1;
    m.Bg[1].BgImgTrnTime = 3600000;
    m.Bg[1].BgTranstype = 1;
    m.VideoScr = true;
    m.VideoFile =
        writeAvi(env.file(QStringLiteral("still.avi")), 320, 240, 10, 25, AviCodec::Rgb24,
                 [](int, int x, int y) { return QColor((x * 7) % 256, 90, (y * 11) % 256); });
    m.HSize = 320;
    m.VSize = 240;
    m.Pos = VideoPosition::Center;
    return m;
}

QImage grabScreen(const TXvfbSession& x)
{
    using Reply = std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)>;
    const Reply reply(xcb_get_image_reply(x.connection(),
                                          xcb_get_image(x.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP,
                                                        x.root(), 0, 0, kWidth, kHeight, ~0u),
                                          nullptr),
                      &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < kWidth * kHeight * 4)
        return {};
    return QImage(xcb_get_image_data(reply.get()), kWidth, kHeight, kWidth * 4,
                  QImage::Format_RGB32)
        .copy();
}

// Whether the process maps the engine's shared frame.
bool mapsSharedFrame(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("memfd:tessaloom-frame");
}

} // namespace

class TestEnginePresent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void screenShowsSnapshot_data();
    void screenShowsSnapshot();
    void offscreenUsesBackingStore();
};

void TestEnginePresent::screenShowsSnapshot_data()
{
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<bool>("shared");
    QTest::addRow("shared memory") << QStringList() << true;
    QTest::addRow("server without MIT-SHM")
        << QStringList{QStringLiteral("-extension"), QStringLiteral("MIT-SHM")} << false;
}

void TestEnginePresent::screenShowsSnapshot()
{
    QFETCH(QStringList, serverOptions);
    QFETCH(bool, shared);
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(kWidth, kHeight), serverOptions));
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, settlingDesign(env), scr);

    const QString snapshotFile = env.file(QStringLiteral("snapshot.png"));
    QProcess snapshot;
    snapshot.setProcessChannelMode(QProcess::ForwardedChannels);
    snapshot.start(scr, {QStringLiteral("--snapshot"), QStringLiteral("5000"), snapshotFile,
                         QStringLiteral("--size"), QStringLiteral("640x480")});
    QVERIFY(snapshot.waitForFinished(30000));
    QCOMPARE(snapshot.exitCode(), 0);
    const QImage expected = QImage(snapshotFile).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(expected.size(), QSize(kWidth, kHeight));
    // The second picture, the clip in the middle.
    QCOMPARE(expected.pixel(10, 20), secondPicture(10, 20).rgb());
    QCOMPARE(expected.pixel(kWidth - 1, kHeight - 1), secondPicture(kWidth - 1, kHeight - 1).rgb());
    QCOMPARE(expected.pixel(160 + 30, 120 + 20), QColor(210, 90, 220).rgb());

    QProcess saver;
    saver.setProcessEnvironment(x.environment(env));
    saver.setProcessChannelMode(QProcess::ForwardedChannels);
    saver.start(scr, {QStringLiteral("/s"), QStringLiteral("--mute")});
    QVERIFY(saver.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(grabScreen(x) == expected, 20000);
    QCOMPARE(mapsSharedFrame(saver.processId()), shared);
    // Frames go on (the clip loops) and the screen stays the same.
    QTest::qWait(500);
    QVERIFY(grabScreen(x) == expected);
    QCOMPARE(saver.state(), QProcess::Running);
    endProcess(saver);
}

void TestEnginePresent::offscreenUsesBackingStore()
{
    const engine::TEngineDesign design;
    engine::TEngineWindow window(design);
    window.resize(kWidth, kHeight);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.presentsItself());
    QVERIFY(!window.testAttribute(Qt::WA_PaintOnScreen));
}

QTEST_MAIN(TestEnginePresent)
#include "tst_enginepresent.moc"
