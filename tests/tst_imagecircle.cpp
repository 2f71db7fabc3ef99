// The circling logo preview: the positions on the circle, the spiral's cycle
// and the diameter, turn and spiral writes during a run.
#include "preview/imagecircle.h"
#include "preview/motion.h"

#include <QTest>

using namespace tlm;

namespace {

// Drives the circling preview by hand, one MotionTick at a time, and compares the tick counter,
// the two radii and the logo's corner with expected values. startedCircle fixes the geometry: a 38
// by 44 logo in a 281 by 193 control, so the centred corner is ((281 - 38) / 2, (193 - 44) / 2) =
// (121, 74). The angle follows from the counter and the distance from the radii, so several tests
// write a property midway and check which of the two restarts. A diameter of 100 puts the logo 100
// pixels from the centre.
std::unique_ptr<TImageCircle> startedCircle(bool spiral = false, int turns = 2)
{
    auto c = std::make_unique<TImageCircle>();
    c->resize(281, 193);
    QImage logo(38, 44, QImage::Format_RGB32);
    logo.fill(qRgb(250, 250, 0));
    c->setLogo(logo);
    c->setBgColor(Qt::black);
    c->setLogoEnable(true);
    c->setLogoCircleCenter(spiral);
    c->setLogoCircleNo(turns);
    c->setLogoDiameterX(100);
    c->setLogoDiameterY(100);
    c->StartUp();
    return c;
}

QPoint pos(const TImageCircle& c)
{
    return QPoint(c.LogoX(), c.LogoY());
}

void ticks(TImageCircle& c, int n)
{
    for (int i = 0; i < n; ++i)
        c.MotionTick();
}

} // namespace

class TestImageCircle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialState();
    void circlePositions_data();
    void circlePositions();
    void turnTakes721Ticks();
    void spiralCycle();
    void spiralWithOneTurn();
    void spiralWithNoTurnsSpiralsAsOne_data();
    void spiralWithNoTurnsSpiralsAsOne();
    void spiralOffMidwayKeepsRadius();
    void turnsWrittenMidwayKeepShrinking();
    void diameterWriteWhileCircling();
    void diameterWriteWhileSpiralling();
    void zeroDiametersStayCentred();
    void frameShowsLogoAtPosition();
    void ellipseAndMirroredPath();
};

void TestImageCircle::initialState()
{
    TImageCircle c;
    QCOMPARE(c.LogoDiameterX(), 100);
    QCOMPARE(c.LogoDiameterY(), 100);
    QCOMPARE(c.LogoCircleCenter(), false);
    QCOMPARE(c.LogoCircleNo(), 2);
    QCOMPARE(c.TickCount(), 0);
    QCOMPARE(c.RadiusX(), 100.0f);
    QCOMPARE(c.RadiusY(), 100.0f);
    QCOMPARE(pos(c), QPoint(0, 0));
    QCOMPARE(c.LogoEnable(), false);
    QCOMPARE(c.property("LogoCircleNo").toInt(), 2);
}

// Each degree lasts two ticks: the angle is the counter halved and rounded down, so tick 1 gives 0
// degrees, tick 2 gives 1 and tick 180 gives 90.
void TestImageCircle::circlePositions_data()
{
    QTest::addColumn<int>("tickCount");
    QTest::addColumn<QPoint>("expected");
    QTest::addRow("0 degrees") << 1 << QPoint(221, 74);
    QTest::addRow("1 degree") << 2 << QPoint(220, 75);
    // One pixel short of the ideal (121, 174): coordinates are cut towards zero, not rounded, so a
    // tiny error in the sine or cosine shows. The same cut gives -25 rather than -26 at 270
    // degrees.
    QTest::addRow("90 degrees") << 180 << QPoint(120, 173);
    QTest::addRow("180 degrees") << 360 << QPoint(21, 73);
    QTest::addRow("270 degrees") << 540 << QPoint(121, -25);
    QTest::addRow("360 degrees") << 720 << QPoint(220, 74);
}

void TestImageCircle::circlePositions()
{
    QFETCH(int, tickCount);
    QFETCH(QPoint, expected);
    auto c = startedCircle();
    ticks(*c, tickCount);
    QCOMPARE(c->TickCount(), tickCount);
    QCOMPARE(pos(*c), expected);
    QCOMPARE(c->RadiusX(), 100.0f);
}

// The counter takes the values 0 to 720, hence 721 ticks a turn, and 360 degrees is held for one
// tick only.
void TestImageCircle::turnTakes721Ticks()
{
    auto c = startedCircle();
    ticks(*c, 720);
    QCOMPARE(pos(*c), QPoint(220, 74));
    c->MotionTick(); // reaches 721: reset and drawn at 0 degrees
    QCOMPARE(c->TickCount(), 0);
    QCOMPARE(pos(*c), QPoint(221, 74));
    c->MotionTick();
    QCOMPARE(c->TickCount(), 1);
    QCOMPARE(pos(*c), QPoint(221, 74));
    c->MotionTick();
    QCOMPARE(pos(*c), QPoint(220, 75));
}

// Each tick takes 100 / 1442, about 0.07, off the radius: 99.93 after one tick, 50 after 721 and
// 0.07 after 1441.
void TestImageCircle::spiralCycle()
{
    auto c = startedCircle(true, 2);
    TCircleParams params{100, 100, true, 2};
    QCOMPARE(circleCycleTicks(params), 1442);
    c->MotionTick();
    QCOMPARE(pos(*c), QPoint(220, 74));
    QVERIFY(qAbs(c->RadiusX() - 99.93f) < 0.01f);
    ticks(*c, 720);
    QCOMPARE(c->TickCount(), 721);
    QVERIFY(qAbs(c->RadiusX() - 50.0f) < 0.01f);
    QVERIFY(qAbs(c->RadiusY() - 50.0f) < 0.01f);
    ticks(*c, 720);
    QCOMPARE(c->TickCount(), 1441);
    QVERIFY(qAbs(c->RadiusX() - 0.07f) < 0.01f);
    QCOMPARE(pos(*c), QPoint(121, 74));
    c->MotionTick(); // 1442: reset, the logo stays
    QCOMPARE(c->TickCount(), 0);
    QCOMPARE(c->RadiusX(), 100.0f);
    QCOMPARE(c->RadiusY(), 100.0f);
    QCOMPARE(pos(*c), QPoint(121, 74));
    c->MotionTick();
    QCOMPARE(c->TickCount(), 1);
    QCOMPARE(pos(*c), QPoint(220, 74));
}

// One turn makes the cycle 721 ticks, so the radius loses about 0.139 a tick and that much is left
// after 720.
void TestImageCircle::spiralWithOneTurn()
{
    auto c = startedCircle(true, 1);
    ticks(*c, 720);
    QCOMPARE(c->TickCount(), 720);
    QVERIFY(c->RadiusX() < 0.2f);
    c->MotionTick();
    QCOMPARE(c->TickCount(), 0);
    QCOMPARE(c->RadiusX(), 100.0f);
}

void TestImageCircle::spiralWithNoTurnsSpiralsAsOne_data()
{
    QTest::addColumn<int>("turns");
    QTest::addRow("zero") << 0;
    QTest::addRow("negative") << -3;
}

// The property keeps the number as written; only the cycle length counts it as one turn, which
// keeps the shrink per tick finite.
void TestImageCircle::spiralWithNoTurnsSpiralsAsOne()
{
    QFETCH(int, turns);
    auto c = startedCircle(true, turns);
    QCOMPARE(c->LogoCircleNo(), turns);
    c->MotionTick();
    QVERIFY(std::isfinite(c->RadiusX()));
    QVERIFY(qAbs(c->RadiusX() - (100.0f - 100.0f / 721.0f)) < 0.001f);
    ticks(*c, 720);
    QCOMPARE(c->TickCount(), 0);
    QCOMPARE(c->RadiusX(), 100.0f);
}

void TestImageCircle::spiralOffMidwayKeepsRadius()
{
    auto c = startedCircle(true, 2);
    // 100 - 300 * 100 / 1442 leaves about 79.2.
    ticks(*c, 300);
    const float r = c->RadiusX();
    QVERIFY(r < 80.0f && r > 78.0f);
    c->setLogoCircleCenter(false);
    QCOMPARE(c->TickCount(), 0);
    // Longer than a turn of 721 ticks, so this also shows that the plain reset does not restore
    // the radius.
    ticks(*c, 1000);
    QCOMPARE(c->RadiusX(), r);
    QCOMPARE(c->RadiusY(), r);
    // The value is the one already stored, yet writing it restores the full radius.
    c->setLogoDiameterX(100);
    QCOMPARE(c->RadiusX(), 100.0f);
}

// About 30.7 is left after 1000 ticks. The new cycle starts from there and takes off 100 / 721 a
// tick, so 719 ticks later the radius is near -69; only the end of the cycle refills it.
void TestImageCircle::turnsWrittenMidwayKeepShrinking()
{
    auto c = startedCircle(true, 2);
    ticks(*c, 1000);
    const float r = c->RadiusX();
    c->setLogoCircleNo(1);
    QCOMPARE(c->TickCount(), 0);
    QCOMPARE(c->RadiusX(), r);
    c->MotionTick();
    QVERIFY(qAbs(c->RadiusX() - (r - 100.0f / 721.0f)) < 0.001f);
    // The radius passes through zero and grows on the other side.
    ticks(*c, 718);
    QVERIFY(c->RadiusX() < -50.0f);
    c->MotionTick(); // 720
    c->MotionTick(); // 721: reset
    QCOMPARE(c->TickCount(), 0);
    QCOMPARE(c->RadiusX(), 100.0f);
}

// While circling, a diameter write changes the radius and leaves the counter alone, so the logo
// goes on from the same angle.
void TestImageCircle::diameterWriteWhileCircling()
{
    auto c = startedCircle();
    ticks(*c, 180);
    c->setLogoDiameterX(50);
    QCOMPARE(c->TickCount(), 180);
    QCOMPARE(c->RadiusX(), 50.0f);
    c->MotionTick(); // 181: still 90 degrees
    QCOMPARE(pos(*c), QPoint(120, 173));
    ticks(*c, 179); // 360: 180 degrees on the smaller ring
    QCOMPARE(pos(*c), QPoint(71, 73));
}

// The counter is shared by both axes and restarts, but only the written axis gets its full radius
// back: X is at 100 while Y stays near 72.3.
void TestImageCircle::diameterWriteWhileSpiralling()
{
    auto c = startedCircle(true, 2);
    ticks(*c, 400);
    const float ry = c->RadiusY();
    c->setLogoDiameterX(100);
    QCOMPARE(c->TickCount(), 0);
    QCOMPARE(c->RadiusX(), 100.0f);
    QCOMPARE(c->RadiusY(), ry);
    c->setLogoDiameterY(100);
    QCOMPARE(c->RadiusY(), 100.0f);
}

// 800 ticks run past the reset at 721, so the resetting frame is covered too.
void TestImageCircle::zeroDiametersStayCentred()
{
    auto c = startedCircle();
    c->setLogoDiameterX(0);
    c->setLogoDiameterY(0);
    for (int i = 0; i < 800; ++i) {
        c->MotionTick();
        QCOMPARE(pos(*c), QPoint(121, 74));
    }
}

void TestImageCircle::frameShowsLogoAtPosition()
{
    auto c = startedCircle();
    ticks(*c, 180);
    const QImage& screen = c->ScreenSurface().image();
    QCOMPARE(screen.pixel(120, 173), qRgb(250, 250, 0));
    QCOMPARE(screen.pixel(119, 173), qRgb(0, 0, 0));
    // The logo spans columns 120 to 157 and would reach row 216; row 192 is the control's last.
    QCOMPARE(screen.pixel(157, 192), qRgb(250, 250, 0)); // clipped at the bottom
}

// A negative diameter mirrors its axis, so 0 degrees lies at 121 - 100 = 21. At 90 degrees Y is 74
// + 30, less the pixel lost to the cut.
void TestImageCircle::ellipseAndMirroredPath()
{
    auto c = startedCircle();
    c->setLogoDiameterX(-100);
    c->setLogoDiameterY(30);
    c->MotionTick();
    QCOMPARE(pos(*c), QPoint(21, 74));
    ticks(*c, 179);
    QCOMPARE(pos(*c), QPoint(121, 103));
}

QTEST_MAIN(TestImageCircle)
#include "tst_imagecircle.moc"
