// The engine draws only what changes, only when it changes: a scene knows
// when its picture changes next, a frame repaints only what changed, and a
// run sleeps in between.

#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginerun.h"
#include "engine/enginewindow.h"
#include "engine/framepacer.h"
#include "engine/picturecache.h"
#include "engine/schedule.h"
#include "tests/enginefixture.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

namespace {

const QSize kScreen(64, 48);
constexpr qint64 kNever = TEngineScene::kNoChange;

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Pictures of the screen's size, the first white, then red, green, blue...
void addPicture(TEngineDesign& d, int type, int speed, int hold)
{
    static const QColor colours[] = {Qt::white, Qt::red, Qt::green, Qt::blue};
    TDesignModel& m = d.model;
    m.NoneScr = false;
    m.BgEnabled = true;
    BgPicture& b = m.Bg[size_t(m.BgImgCount++)];
    b.BgTranstype = type;
    b.BgImgSpeed = speed;
    b.BgImgTrnTime = hold;
    if (!d.backgrounds)
        d.backgrounds = std::make_shared<TPictureCache>();
    d.backgrounds->addDecoded(solid(kScreen, colours[d.backgrounds->count() % 4]));
}

// A 10 x 10 yellow logo floating from the top-left corner, 3 right and 2
// down at each step.
void addLogo(TEngineDesign& d, LogoEffect effect, int speed)
{
    TDesignModel& m = d.model;
    m.NoneScr = false;
    m.ImageScr = true;
    m.Effect = effect;
    m.SpeedFg = speed;
    m.HStepFg = 3;
    m.VStepFg = 2;
    m.DiaMeterX = 10;
    m.DiaMeterY = 8;
    d.logo = TPicture(solid(QSize(10, 10), Qt::yellow));
}

void addVideo(TEngineDesign& d)
{
    TDesignModel& m = d.model;
    m.NoneScr = false;
    m.VideoScr = true;
    m.HSize = 16;
    m.VSize = 12;
    m.Pos = VideoPosition::TopLeft;
}

enum class Kind { Still, Cuts, Fade, Wipe, Float, FloatStill, Circle, VideoOnly };

TEngineDesign makeDesign(Kind kind)
{
    TEngineDesign d;
    switch (kind) {
    case Kind::Still: // a cut of 10 ms, then 1 s
        addPicture(d, kCut, 10, 1000);
        break;
    case Kind::Cuts: // 10 + 1000 ms, then 10 + 500 ms, round after round
        addPicture(d, kCut, 10, 1000);
        addPicture(d, kCut, 10, 500);
        break;
    case Kind::Fade: // 141 ticks of 10 ms, then 500 ms
        addPicture(d, kFade, 10, 500);
        break;
    case Kind::Wipe: // 141 ticks of 10 ms, then 500 ms
        addPicture(d, kLeftToRight, 10, 500);
        break;
    case Kind::Float:
        addLogo(d, LogoEffect::Floating, 100);
        break;
    case Kind::FloatStill: // a speed of 0 keeps the logo where it starts
        addLogo(d, LogoEffect::Floating, 0);
        break;
    case Kind::Circle: // a degree every second step, far enough apart to show
        addLogo(d, LogoEffect::Circle, 40);
        d.model.DiaMeterY = 200;
        break;
    case Kind::VideoOnly:
        addVideo(d);
        break;
    }
    return d;
}

// The frame of `ms` reached by going straight to it.
QImage frameAt(const TEngineDesign& d, qint64 ms)
{
    TEngineScene scene(d, kScreen);
    scene.advanceTo(ms);
    return scene.frame().copy();
}

bool sameArea(const QRegion& a, const QRegion& b)
{
    return (a ^ b).isEmpty();
}

QString describe(const QRegion& r)
{
    QStringList rects;
    for (const QRect& x : r)
        rects << QStringLiteral("%1x%2+%3+%4").arg(x.width()).arg(x.height()).arg(x.x()).arg(x.y());
    return rects.join(QStringLiteral(", "));
}

// Collects what a window repaints, and what it puts on the screen without
// a repaint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(TEngineWindow* window)
    {
        window->installEventFilter(this);
        connect(window, &TEngineWindow::flushed, this, [this](const QRegion& part) {
            flushed += part;
            ++flushes;
        });
    }
    QRegion painted;
    int paints = 0;
    QRegion flushed;
    int flushes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestFramePacing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextChange_data();
    void nextChange();
    void fadeStepsAreFoundExactly();
    void fadeBlendsEveryPixel_data();
    void fadeBlendsEveryPixel();
    void pendingWorkIsDueAtOnce();
    void changedPart_data();
    void changedPart();
    void videoComesBackOverWhatChanged_data();
    void videoComesBackOverWhatChanged();
    void frameDue_data();
    void frameDue();
    void windowRepaintsOnlyTheChange();
    void shownWindowDrawsIntoItsStore_data();
    void shownWindowDrawsIntoItsStore();
    void runSleepsUntilTheNextChange();
    void videoFrameWakesTheRun();
    void stopSignalEndsASleepingRun();
};

void TestFramePacing::nextChange_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<qint64>>("moments");
    QTest::addColumn<qint64>("expected");
    // Whether the frame differs at that moment; where one picture's display
    // time ends and the next one's transition begins, it need not yet.
    QTest::addColumn<bool>("differs");
    using L = QList<qint64>;
    QTest::addRow("still: during its cut") << Kind::Still << L{0} << qint64(10) << true;
    QTest::addRow("still: the first round's end")
        << Kind::Still << L{0, 10} << qint64(1010) << false;
    QTest::addRow("still: stays for good") << Kind::Still << L{0, 10, 1010} << kNever << false;
    QTest::addRow("still: stays, clock jumped") << Kind::Still << L{5000} << kNever << false;
    QTest::addRow("cuts: first display time") << Kind::Cuts << L{20} << qint64(1010) << false;
    QTest::addRow("cuts: second cut") << Kind::Cuts << L{1015} << qint64(1020) << true;
    QTest::addRow("cuts: second display time") << Kind::Cuts << L{1020} << qint64(1520) << false;
    QTest::addRow("cuts: next round") << Kind::Cuts << L{1520} << qint64(1530) << true;
    QTest::addRow("cuts: round three") << Kind::Cuts << L{3050} << qint64(4050) << false;
    // 128 steps over 1410 ms: step k from (k - 0.5) x 1410 / 128 ms.
    QTest::addRow("fade: first step") << Kind::Fade << L{0} << qint64(6) << true;
    QTest::addRow("fade: second step") << Kind::Fade << L{6} << qint64(17) << true;
    QTest::addRow("fade: within a step") << Kind::Fade << L{16} << qint64(17) << true;
    QTest::addRow("fade: last step") << Kind::Fade << L{1400} << qint64(1405) << true;
    QTest::addRow("fade: at its last step") << Kind::Fade << L{1408} << qint64(1910) << false;
    QTest::addRow("fade: display time") << Kind::Fade << L{1410} << qint64(1910) << false;
    QTest::addRow("wipe: every moment") << Kind::Wipe << L{0, 300} << qint64(301) << false;
    QTest::addRow("wipe: display time") << Kind::Wipe << L{1500} << qint64(1910) << false;
    QTest::addRow("floating logo: first step") << Kind::Float << L{0} << qint64(100) << true;
    QTest::addRow("floating logo: between steps")
        << Kind::Float << L{0, 150} << qint64(200) << true;
    QTest::addRow("floating logo: speed 0") << Kind::FloatStill << L{0, 500} << kNever << false;
    QTest::addRow("circling logo") << Kind::Circle << L{0, 130} << qint64(160) << true;
    QTest::addRow("video alone, no frame yet") << Kind::VideoOnly << L{0, 40} << kNever << false;
}

void TestFramePacing::nextChange()
{
    QFETCH(Kind, kind);
    QFETCH(QList<qint64>, moments);
    QFETCH(qint64, expected);
    QFETCH(bool, differs);
    const TEngineDesign d = makeDesign(kind);
    TEngineScene scene(d, kScreen);
    for (qint64 ms : moments)
        scene.advanceTo(ms);
    QCOMPARE(scene.nextChangeMs(), expected);
    if (expected == kNever) {
        // Long after, the frame is still the same.
        QCOMPARE(frameAt(d, moments.last() + 100000), scene.frame());
        return;
    }
    // Nothing changes before the moment given.
    const QImage now = scene.frame().copy();
    if (expected - 1 > moments.last())
        QCOMPARE(frameAt(d, expected - 1), now);
    scene.advanceTo(expected);
    QCOMPARE(scene.frame() != now, differs);
}

void TestFramePacing::fadeStepsAreFoundExactly()
{
    // Over the whole fade, each step's moment is the first at which the
    // blend differs: no step is skipped and none is drawn twice.
    const TEngineDesign d = makeDesign(Kind::Fade);
    TEngineScene scene(d, kScreen);
    scene.advanceTo(0);
    int steps = 0;
    for (qint64 at = 0;;) {
        const qint64 next = scene.nextChangeMs();
        QVERIFY2(next > at, qPrintable(QStringLiteral("%1 after %2").arg(next).arg(at)));
        if (next >= 1410) {
            // After the last step, the end of the display time.
            QCOMPARE(next, qint64(1910));
            break;
        }
        const QRgb before = scene.frame().pixel(5, 5);
        QCOMPARE(frameAt(d, next - 1).pixel(5, 5), before);
        QVERIFY(!scene.advanceTo(next).isEmpty());
        QVERIFY2(scene.frame().pixel(5, 5) != before, qPrintable(QString::number(next)));
        at = next;
        ++steps;
    }
    QCOMPARE(steps, 128);
    QCOMPARE(scene.frame().pixel(5, 5), qRgb(255, 255, 255));
}

void TestFramePacing::fadeBlendsEveryPixel_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("overBlack");
    QTest::addColumn<int>("alpha");
    // Step round(elapsed / 1410 x 128), alpha twice the step.
    QTest::addRow("early, over the first picture") << qint64(100) << false << 18;
    QTest::addRow("half way") << qint64(700) << false << 128;
    QTest::addRow("last step") << qint64(1409) << false << 256;
    QTest::addRow("over black") << qint64(300) << true << 54;
}

void TestFramePacing::fadeBlendsEveryPixel()
{
    QFETCH(qint64, elapsed);
    QFETCH(bool, overBlack);
    QFETCH(int, alpha);
    // An odd width, so that rows end off any four-pixel boundary.
    const QSize size(67, 5);
    auto picture = [size](int seed) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y,
                               qRgb((x * 7 + seed) % 256, (y * 53 + x * 3 * seed) % 256,
                                    (255 - x * seed) & 255));
        }
        return image;
    };
    TEngineDesign d;
    d.model.NoneScr = false;
    d.model.BgEnabled = true;
    std::vector<QImage> pictures;
    if (!overBlack) {
        d.model.Bg[0] = BgPicture{QString(), 1, 0, kCut, 0, 0, false, false, false};
        pictures.push_back(picture(11));
    }
    d.model.Bg[pictures.size()] = BgPicture{QString(), 10, 500, kFade, 0, 0, false, false, false};
    pictures.push_back(picture(29));
    d.model.BgImgCount = int(pictures.size());
    d.backgrounds = std::make_shared<TPictureCache>();
    for (const QImage& p : pictures)
        d.backgrounds->addDecoded(p);
    const qint64 start = overBlack ? 0 : 1;
    TEngineScene scene(d, size);
    scene.advanceTo(0);
    scene.advanceTo(start + elapsed);
    const QImage under = overBlack ? solid(size, Qt::black) : pictures.front();
    const QImage& in = pictures.back();
    auto mix = [alpha](int c0, int c1) { return (c0 * (256 - alpha) + c1 * alpha) >> 8; };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb u = under.pixel(x, y);
            const QRgb i = in.pixel(x, y);
            const QRgb expected =
                qRgb(mix(qRed(u), qRed(i)), mix(qGreen(u), qGreen(i)), mix(qBlue(u), qBlue(i)));
            if (scene.frame().pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(scene.frame().pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
}

void TestFramePacing::pendingWorkIsDueAtOnce()
{
    TEngineDesign d = makeDesign(Kind::Still);
    addVideo(d);
    TEngineScene scene(d, kScreen);
    int heard = 0;
    scene.setVideoFrameListener([&heard] { ++heard; });
    scene.advanceTo(5000);
    QCOMPARE(scene.nextChangeMs(), kNever);
    // A video frame is due at once and told of ...
    scene.setVideoFrame(solid(QSize(16, 12), Qt::magenta));
    QCOMPARE(heard, 1);
    QCOMPARE(scene.nextChangeMs(), qint64(5000));
    QCOMPARE(scene.advanceTo(5000), QRegion(0, 0, 16, 12));
    QCOMPARE(scene.nextChangeMs(), kNever);
    // ... and so is the whole frame at a new size.
    scene.resize(QSize(80, 60));
    QCOMPARE(scene.nextChangeMs(), qint64(5000));
    QCOMPARE(scene.advanceTo(5000), QRegion(0, 0, 80, 60));
    QCOMPARE(scene.nextChangeMs(), kNever);
}

void TestFramePacing::changedPart_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QRegion>("expected");
    const QRegion all(0, 0, kScreen.width(), kScreen.height());
    QTest::addRow("still picture") << Kind::Still << qint64(20) << qint64(900) << QRegion();
    QTest::addRow("cut") << Kind::Cuts << qint64(1015) << qint64(1020) << all;
    // The floating logo's old and new places only.
    QTest::addRow("floating logo step") << Kind::Float << qint64(100) << qint64(200)
                                        << (QRegion(3, 2, 10, 10) + QRegion(6, 4, 10, 10));
    QTest::addRow("floating logo, no step")
        << Kind::Float << qint64(100) << qint64(199) << QRegion();
    // A wipe of 64 columns over 1410 ms: the front at 64 x t / 1410.
    QTest::addRow("wipe band") << Kind::Wipe << qint64(300) << qint64(600)
                               << QRegion(13, 0, 27 - 13, kScreen.height());
    QTest::addRow("fade step") << Kind::Fade << qint64(300) << qint64(600) << all;
    QTest::addRow("fade, same step") << Kind::Fade << qint64(6) << qint64(16) << QRegion();
}

void TestFramePacing::changedPart()
{
    QFETCH(Kind, kind);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QRegion, expected);
    const TEngineDesign d = makeDesign(kind);
    TEngineScene scene(d, kScreen);
    scene.advanceTo(0);
    scene.advanceTo(from);
    const QRegion changed = scene.advanceTo(to);
    QVERIFY2(sameArea(changed, expected), qPrintable(describe(changed)));
    // What was drawn is the frame of that moment.
    QCOMPARE(scene.frame(), frameAt(d, to));
}

void TestFramePacing::videoComesBackOverWhatChanged_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QRegion>("expected");
    // The clip at 16 x 12 in the top left corner, its frame the same all along.
    QTest::addRow("wipe band across the clip")
        << Kind::Wipe << qint64(300) << qint64(600) << QRegion(13, 0, 27 - 13, kScreen.height());
    QTest::addRow("logo step under the clip") << Kind::Float << qint64(100) << qint64(200)
                                              << (QRegion(3, 2, 10, 10) + QRegion(6, 4, 10, 10));
}

// Where the background or the logo changes under the clip, the clip's frame
// is drawn again over it, and only there: the rest of the clip stays.
void TestFramePacing::videoComesBackOverWhatChanged()
{
    QFETCH(Kind, kind);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QRegion, expected);
    TEngineDesign d = makeDesign(kind);
    addVideo(d);
    QImage clip(16, 12, QImage::Format_RGB32);
    for (int y = 0; y < clip.height(); ++y)
        for (int x = 0; x < clip.width(); ++x)
            clip.setPixel(x, y, qRgb(16 * x, 20 * y, 255 - 10 * x));
    TEngineScene scene(d, kScreen);
    scene.setVideoFrame(clip);
    scene.advanceTo(0);
    scene.advanceTo(from);
    const QRegion changed = scene.advanceTo(to);
    QVERIFY2(sameArea(changed, expected), qPrintable(describe(changed)));
    QCOMPARE(scene.frame().copy(scene.videoRect()), clip);
    TEngineScene straight(d, kScreen);
    straight.setVideoFrame(clip);
    straight.advanceTo(to);
    QCOMPARE(scene.frame(), straight.frame());
}

void TestFramePacing::frameDue_data()
{
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("change");
    QTest::addColumn<qint64>("due");
    QTest::addRow("nothing to come") << qint64(100) << kNever << kNever;
    QTest::addRow("change sooner than a display frame")
        << qint64(100) << qint64(101) << qint64(100 + TFramePacer::kFrameMs);
    QTest::addRow("change overdue")
        << qint64(100) << qint64(50) << qint64(100 + TFramePacer::kFrameMs);
    QTest::addRow("change later") << qint64(100) << qint64(5000) << qint64(5000);
}

void TestFramePacing::frameDue()
{
    QFETCH(qint64, last);
    QFETCH(qint64, change);
    QFETCH(qint64, due);
    QCOMPARE(TFramePacer::frameDue(last, change), due);
}

void TestFramePacing::windowRepaintsOnlyTheChange()
{
    TEngineDesign d = makeDesign(Kind::Still);
    addLogo(d, LogoEffect::Floating, 100);
    TEngineWindow w(d);
    w.resize(kScreen);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.advanceTo(0);
    w.advanceTo(100);
    PaintRecorder paints(&w);
    // A step of the logo over the still picture: its two places, drawn
    // once, into the backing store, and flushed without a repaint.
    const QRegion places = QRegion(3, 2, 10, 10) + QRegion(6, 4, 10, 10);
    QVERIFY(sameArea(w.advanceTo(200), places));
    QVERIFY2(sameArea(paints.flushed, places), qPrintable(describe(paints.flushed)));
    QCoreApplication::processEvents();
    QCOMPARE(paints.paints, 0);
    // Between steps nothing is drawn.
    paints.flushed = QRegion();
    paints.flushes = 0;
    QCOMPARE(w.advanceTo(250), QRegion());
    QCoreApplication::processEvents();
    QCOMPARE(paints.paints, 0);
    QCOMPARE(paints.flushes, 0);
}

void TestFramePacing::shownWindowDrawsIntoItsStore_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("logo");
    QTest::addRow("fade under a floating logo") << Kind::Fade << true;
    QTest::addRow("wipe under a floating logo") << Kind::Wipe << true;
    QTest::addRow("cuts, round after round") << Kind::Cuts << false;
    QTest::addRow("circling logo") << Kind::Circle << false;
}

void TestFramePacing::shownWindowDrawsIntoItsStore()
{
    QFETCH(Kind, kind);
    QFETCH(bool, logo);
    TEngineDesign d = makeDesign(kind);
    if (logo)
        addLogo(d, LogoEffect::Floating, 100);
    TEngineWindow w(d);
    w.resize(kScreen);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The same moments composed into a frame of a scene's own.
    TEngineScene own(d, kScreen);
    QImage* store = nullptr;
    for (qint64 ms : {0, 40, 300, 700, 1100, 1500, 2100, 2600}) {
        w.advanceTo(ms);
        own.advanceTo(ms);
        QVERIFY(w.backingStore()->paintDevice()->devType() == QInternal::Image);
        store = static_cast<QImage*>(w.backingStore()->paintDevice());
        // Drawn into the store itself, with no frame of the scene's own.
        QVERIFY(w.scene().hasTarget());
        QCOMPARE(w.scene().frame().constBits(), store->constBits());
        QCOMPARE(store->convertToFormat(QImage::Format_RGB32), own.frame());
    }
    // Scribbled over (as an uncovered window's store may be), the store is
    // drawn back from the scene by a repaint.
    store->fill(Qt::green);
    w.repaint();
    QCOMPARE(store->convertToFormat(QImage::Format_RGB32), own.frame());
    // Hidden, the scene composes into a frame of its own again.
    w.hide();
    w.advanceTo(3000);
    own.advanceTo(3000);
    QVERIFY(!w.scene().hasTarget());
    QCOMPARE(w.scene().frame(), own.frame());
}

void TestFramePacing::runSleepsUntilTheNextChange()
{
    // A cut of 10 ms, then 2 s: time enough to see that nothing is drawn.
    TEngineDesign d = makeDesign(Kind::Still);
    d.model.Bg[0].BgImgTrnTime = 2000;
    TEngineWindow w(d);
    w.resize(kScreen);
    w.show();
    TFramePacer pacer;
    pacer.addWindow(&w);
    QSignalSpy frames(&pacer, &TFramePacer::frameDrawn);
    pacer.start();
    QCOMPARE(frames.count(), 1);
    // The cut's end at 10 ms, but no sooner than a display frame later.
    QVERIFY(pacer.nextFrameMs() >= TFramePacer::kFrameMs);
    QVERIFY(pacer.nextFrameMs() < 2010);
    QTRY_COMPARE(frames.count(), 2);
    QCOMPARE(w.scene().frame().pixel(5, 5), qRgb(255, 255, 255));
    // Then the display time's end, with no frames in between.
    QCOMPARE(pacer.nextFrameMs(), qint64(2010));
    QTest::qWait(100);
    QCOMPARE(frames.count(), 2);
    // After it the picture stays: no timer at all.
    QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 3, 10000);
    QCOMPARE(pacer.nextFrameMs(), qint64(-1));
    // A new size wakes it for one frame at that size.
    w.resize(kScreen * 2);
    QTRY_COMPARE(frames.count(), 4);
    QCOMPARE(w.scene().size(), kScreen * 2);
    QCOMPARE(w.scene().frame().pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(pacer.nextFrameMs(), qint64(-1));
    pacer.stop();
}

void TestFramePacing::videoFrameWakesTheRun()
{
    TEngineDesign d = makeDesign(Kind::Still);
    d.model.Bg[0].BgImgTrnTime = 100000000;
    addVideo(d);
    TEngineWindow w(d);
    w.resize(kScreen);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TFramePacer pacer;
    pacer.addWindow(&w);
    QSignalSpy frames(&pacer, &TFramePacer::frameDrawn);
    pacer.start();
    QTRY_COMPARE(frames.count(), 2);
    QVERIFY(pacer.nextFrameMs() > 1000000);
    PaintRecorder paints(&w);
    // As the player would hand it over.
    w.scene().setVideoFrame(solid(QSize(16, 12), Qt::magenta));
    QTRY_COMPARE(frames.count(), 3);
    QCOMPARE(w.scene().frame().pixel(3, 3), QColor(Qt::magenta).rgb());
    QVERIFY2(sameArea(paints.flushed, QRegion(0, 0, 16, 12)), qPrintable(describe(paints.flushed)));
    QCOMPARE(paints.paints, 0);
    QVERIFY(pacer.nextFrameMs() > 1000000);
    pacer.stop();
}

void TestFramePacing::stopSignalEndsASleepingRun()
{
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName =
        writeBmp(env.file(QStringLiteral("red.bmp")), 8, 8, 24, [](int, int) { return Qt::red; });
    m.Bg[0].BgImgSpeed = 1;
    m.Bg[0].BgImgTrnTime = 100000000;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    TContainer container;
    QVERIFY2(container.open(scr), qPrintable(container.errorMessage()));
    TEngineDesign design;
    QString error;
    QVERIFY2(loadEngineDesign(container, &design, &error), qPrintable(error));
    EngineOptions options;
    options.mode = RunMode::Window;
    options.mute = true;
    installStopSignals();
    TEngineRun run(container, design, options);
    QSignalSpy finished(&run, &TEngineRun::finished);
    QVERIFY2(run.start(&error), qPrintable(error));
    // It does not end by itself over a span.
    QTest::qWait(100);
    QCOMPARE(finished.count(), 0);
    // The run sleeps through the display time; the signal still ends it.
    std::raise(SIGTERM);
    QTRY_COMPARE(finished.count(), 1);
}

QTEST_MAIN(TestFramePacing)
#include "tst_framepacing.moc"
