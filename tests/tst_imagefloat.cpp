// The floating logo preview: the bounce sequences, step writes, the logo and
// mask overlay on pixels, and the logo setters' drawing.
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "preview/imagefloat.h"
#include "preview/motion.h"
#include "tests/scripteddialogs.h"

#include <QPicture>
#include <QTest>

using namespace tlm;

namespace {

// Checks the floating preview at three levels: the bare step function for one axis, the position
// and signed step of a running control, and the pixels of the composed frame. A tick first moves
// the logo and then composes background, mask and logo into the screen surface, so position and
// picture can be checked separately. Most controls are started with StartUp, which draws the first
// frame at (0, 0), and then ticked by hand, either directly or through the motion timer. solid
// supplies one-colour pictures, so that a single pixel tells which layers reached it.
QImage solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// With the default logo the position is bounded by 281 - 38 = 243 across and 193 - 44 = 149 down;
// the motion tests count on these numbers.
std::unique_ptr<TImageFloat> startedFloat(int logoW = 38, int logoH = 44)
{
    auto c = std::make_unique<TImageFloat>();
    c->resize(281, 193);
    c->setLogo(solid(logoW, logoH, qRgb(200, 200, 200)));
    c->setLogoEnable(true);
    c->setBgColor(Qt::black);
    c->StartUp();
    return c;
}

} // namespace

class TestImageFloat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialState();
    void bounceSequence();
    void bigStepOvershootsAndComesBack();
    void stepWrites_data();
    void stepWrites();
    void stepWriteKeepsDirection();
    void wideLogoShakes();
    void plainStepFunction_data();
    void plainStepFunction();
    void maskComposition();
    void emptyMaskDrawsPlainLogo();
    void logoSmallerThanDrawnSize();
    void emptyLogoDrawsNothing();
    void invisibleLogoKeepsMoving();
    void nonBitmapLogoReportsEveryTick();
    void settersRedrawOnlyWhileStill_data();
    void settersRedrawOnlyWhileStill();
    void leftTopStoredButNotDrawn();
    void logoWriteTakesSize();
    void timerFollowsEnableAndSpeed();
};

// LogoStepX and LogoStepY hold the size of a step, StepDX and StepDY the same step with its
// current direction. Both start at 1, that is, moving right and down.
void TestImageFloat::initialState()
{
    TImageFloat c;
    QVERIFY(c.Logo().isEmpty());
    QVERIFY(c.Mask().isEmpty());
    QCOMPARE(c.LogoEnable(), false);
    QCOMPARE(c.LogoVisible(), true);
    QCOMPARE(c.LogoWidth(), 105);
    QCOMPARE(c.LogoHeight(), 105);
    QCOMPARE(c.LogoLeft(), 0);
    QCOMPARE(c.LogoTop(), 0);
    QCOMPARE(c.LogoStepX(), 1);
    QCOMPARE(c.LogoStepY(), 1);
    QCOMPARE(c.LogoAutoSize(), true);
    QCOMPARE(c.LogoSpeed(), 100);
    QCOMPARE(c.MaskEnable(), false);
    QCOMPARE(c.LogoX(), 0);
    QCOMPARE(c.LogoY(), 0);
    QCOMPARE(c.StepDX(), 1);
    QCOMPARE(c.StepDY(), 1);
    QVERIFY(c.LogoHolder().autoSize());
    QVERIFY(!c.MaskHolder().autoSize());
    QCOMPARE(c.property("LogoStepX").toInt(), 1);
}

void TestImageFloat::bounceSequence()
{
    auto c = startedFloat();
    QCOMPARE(c->LogoX(), 0); // the first frame shows the logo at (0, 0)
    int maxX = 0;
    int maxY = 0;
    QList<int> xTurns;
    QList<int> yTurns;
    int prevX = 0;
    int prevY = 0;
    int dirX = 1;
    int dirY = 1;
    for (int i = 1; i <= 600; ++i) {
        // Ticking the timer rather than calling MotionTick also covers the link from the timer to
        // the motion.
        c->MotionTimer().Tick();
        const int x = c->LogoX();
        const int y = c->LogoY();
        QCOMPARE(std::abs(x - prevX), 1);
        QCOMPARE(std::abs(y - prevY), 1);
        // The way up to the first turn takes exactly one tick a pixel, so the position equals the
        // tick number.
        if (i <= 243)
            QCOMPARE(x, i);
        // A changed sign means the logo turned at the previous position, so that one is recorded
        // as the turning point.
        if ((x - prevX) != dirX) {
            xTurns << prevX;
            dirX = x - prevX;
        }
        if ((y - prevY) != dirY) {
            yTurns << prevY;
            dirY = y - prevY;
        }
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        prevX = x;
        prevY = y;
    }
    QCOMPARE(maxX, 243);
    QCOMPARE(maxY, 149);
    // The axes turn independently: 600 ticks hold two turns across but four down.
    QCOMPARE(xTurns, (QList<int>{243, 0}));
    QCOMPARE(yTurns, (QList<int>{149, 0, 149, 0}));
    QCOMPARE(c->LogoX(), 114); // 243 up, 243 down, 114 up
    QCOMPARE(c->LogoY(), 4);   // 149 up, 149 down, 149 up, 149 down, 4 up
    // Each tick composed and shows the logo where the step put it.
    QCOMPARE(c->ScreenSurface().image().pixel(c->LogoX() + 1, c->LogoY() + 1), qRgb(200, 200, 200));
}

// The bound is tested after the step and the position is not pulled back to it. 240 is still below
// 243, so the next step goes on to 250 and only then turns.
void TestImageFloat::bigStepOvershootsAndComesBack()
{
    auto c = startedFloat();
    c->setLogoStepX(10);
    QList<int> xs;
    for (int i = 0; i < 27; ++i) {
        c->MotionTick();
        xs << c->LogoX();
    }
    QList<int> expected;
    for (int x = 10; x <= 250; x += 10)
        expected << x;
    expected << 240 << 230;
    QCOMPARE(xs, expected);
    // 250 is drawn 7 pixels past the right edge (281 - 38 = 243), clipped.
    for (int i = 0; i < 22; ++i)
        c->MotionTick();
    // 230 less 22 steps of 10. The logo turns on reaching 0, so the tick after 0 moves right
    // again.
    QCOMPARE(c->LogoX(), 10);
    c->MotionTick();
    QCOMPARE(c->LogoX(), 0);
    c->MotionTick();
    QCOMPARE(c->LogoX(), 10);
}

// A step below 1 is stored as 1; a step of 0 would leave the logo standing, and a negative one
// would mix direction into the size.
void TestImageFloat::stepWrites_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("stored");
    QTest::addRow("zero") << 0 << 1;
    QTest::addRow("negative") << -5 << 1;
    QTest::addRow("one") << 1 << 1;
    QTest::addRow("seven") << 7 << 7;
}

void TestImageFloat::stepWrites()
{
    QFETCH(int, written);
    QFETCH(int, stored);
    TImageFloat c;
    c.setLogoStepX(written);
    c.setLogoStepY(written);
    QCOMPARE(c.LogoStepX(), stored);
    QCOMPARE(c.LogoStepY(), stored);
    QCOMPARE(c.StepDX(), stored);
    QCOMPARE(c.StepDY(), stored);
}

// A write replaces the size of the step and keeps its sign. The sign of the written value plays no
// part: -3 becomes 1 and, as the logo is moving left, -1.
void TestImageFloat::stepWriteKeepsDirection()
{
    auto c = startedFloat();
    // Runs until the logo has turned at the right edge; the vertical step has its own direction by
    // then.
    while (c->StepDX() > 0)
        c->MotionTick();
    const int x = c->LogoX();
    const int dy = c->StepDY();
    c->setLogoStepX(5);
    QCOMPARE(c->StepDX(), -5);
    c->MotionTick();
    QCOMPARE(c->LogoX(), x - 5);
    c->setLogoStepX(-3);
    QCOMPARE(c->LogoStepX(), 1);
    QCOMPARE(c->StepDX(), -1);
    QCOMPARE(c->StepDY(), dy); // the other axis is untouched
}

// A logo wider than the control makes the bound negative, 281 - 300 = -19. Each position from 0 up
// is then at or past it, so the step turns on every tick and the logo swings between 0 and 1.
void TestImageFloat::wideLogoShakes()
{
    auto c = startedFloat(300, 20);
    QList<int> xs;
    for (int i = 0; i < 4; ++i) {
        c->MotionTick();
        xs << c->LogoX();
    }
    QCOMPARE(xs, (QList<int>{1, 0, 1, 0}));
}

void TestImageFloat::plainStepFunction_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("velocity");
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("newPos");
    QTest::addColumn<int>("newVelocity");
    QTest::addRow("inside") << 5 << 1 << 243 << 6 << 1;
    QTest::addRow("reaches bound") << 242 << 1 << 243 << 243 << -1;
    QTest::addRow("passes bound, not clamped") << 240 << 10 << 243 << 250 << -10;
    QTest::addRow("reaches zero") << 1 << -1 << 243 << 0 << 1;
    // The turn negates the velocity instead of pointing it inwards: 299 is still past 243, so -1
    // becomes 1 and the next step leads out again.
    QTest::addRow("beyond bound stays reversing") << 300 << -1 << 243 << 299 << 1;
    // The sum of 4000000000 does not fit an int, so the position stops at INT_MAX; the velocity
    // still turns.
    QTest::addRow("huge step saturates")
        << 2000000000 << 2000000000 << 243 << INT_MAX << -2000000000;
}

// floatAxisStep updates position and velocity in place, so both variables are compared after the
// call.
void TestImageFloat::plainStepFunction()
{
    QFETCH(int, pos);
    QFETCH(int, velocity);
    QFETCH(int, bound);
    floatAxisStep(pos, velocity, bound);
    QTEST(pos, "newPos");
    QTEST(velocity, "newVelocity");
}

void TestImageFloat::maskComposition()
{
    // Odd bit patterns, so that AND and OR each show in every channel.
    const QRgb bg = qRgb(0x12, 0x34, 0x56);
    const QRgb maskA = qRgb(0x0f, 0xf0, 0x3c);
    const QRgb logoA = qRgb(0x20, 0x80, 0x41);
    QImage mask = solid(38, 44, maskA);
    QImage logo = solid(38, 44, logoA);
    // A cut-out corner: white mask with a black logo shows the background.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            mask.setPixel(x, y, qRgb(255, 255, 255));
            logo.setPixel(x, y, qRgb(0, 0, 0));
        }
    TImageFloat c;
    c.resize(281, 193);
    c.setBgColor(QColor::fromRgb(bg));
    c.setLogo(logo);
    c.setMask(mask);
    c.setMaskEnable(true);
    c.StartUp();
    const QImage& frame = c.ScreenSurface().image();
    QCOMPARE(frame.pixel(1, 1), bg);
    // Worked by channel: 0x12 & 0x0f | 0x20 = 0x22, 0x34 & 0xf0 | 0x80 = 0xb0, 0x56 & 0x3c | 0x41
    // = 0x55.
    const QRgb mixed = ((bg & maskA) | logoA) | 0xff000000u;
    QCOMPARE(frame.pixel(10, 10), mixed);
    // The last pixel of the 38 by 44 logo; the next column must be plain background.
    QCOMPARE(frame.pixel(37, 43), mixed);
    QCOMPARE(frame.pixel(38, 43), bg);
    // Without the mask the logo is copied as it is.
    c.setMaskEnable(false);
    // The logo is not enabled here, so the write above has redrawn at once and no tick is needed.
    QCOMPARE(c.ScreenSurface().image().pixel(10, 10), logoA);
    QCOMPARE(c.ScreenSurface().image().pixel(1, 1), qRgb(0, 0, 0));
}

void TestImageFloat::emptyMaskDrawsPlainLogo()
{
    TImageFloat c;
    c.resize(100, 100);
    c.setBgColor(QColor(0x10, 0x10, 0x10));
    c.setLogo(solid(20, 20, qRgb(0x40, 0x40, 0x40)));
    c.setMaskEnable(true);
    c.StartUp();
    // Combining the logo with the background would give 0x10 | 0x40 = 0x50; 0x40 shows that it was
    // copied instead.
    QCOMPARE(c.ScreenSurface().image().pixel(5, 5), qRgb(0x40, 0x40, 0x40));
}

void TestImageFloat::logoSmallerThanDrawnSize()
{
    TImageFloat c;
    c.resize(100, 100);
    c.setBgColor(QColor(1, 1, 1));
    c.setLogo(solid(20, 20, qRgb(90, 90, 90)));
    // The size has to be written after the logo, because the logo write sets it to the picture's
    // own 20 by 20.
    c.setLogoWidth(50);
    c.setLogoHeight(50);
    // Narrower but taller than the logo, so the drawn area of 50 by 50 has places with both
    // pictures, with either one and with none.
    c.setMask(solid(10, 40, qRgb(0, 0, 0)));
    c.setMaskEnable(true);
    c.StartUp();
    const QImage& frame = c.ScreenSurface().image();
    QCOMPARE(frame.pixel(5, 5), qRgb(90, 90, 90));  // mask and logo
    QCOMPARE(frame.pixel(15, 5), qRgb(91, 91, 91)); // logo over unmasked background
    QCOMPARE(frame.pixel(5, 30), qRgb(0, 0, 0));    // mask only
    QCOMPARE(frame.pixel(30, 30), qRgb(1, 1, 1));   // neither: untouched
    QCOMPARE(frame.pixel(49, 49), qRgb(1, 1, 1));
}

// The logo size is 105 by 105 by default and covers the whole control, so all three samples lie
// where a logo would be drawn.
void TestImageFloat::emptyLogoDrawsNothing()
{
    TImageFloat c;
    c.resize(60, 60);
    c.setBgColor(QColor(7, 8, 9));
    c.StartUp();
    const QImage& frame = c.ScreenSurface().image();
    for (int p : {0, 30, 59})
        QCOMPARE(frame.pixel(p, p), qRgb(7, 8, 9));
}

void TestImageFloat::invisibleLogoKeepsMoving()
{
    auto c = startedFloat();
    c->setLogoVisible(false);
    for (int i = 0; i < 20; ++i)
        c->MotionTick();
    // Hidden, the logo has still moved one pixel a tick, and (25, 25) lies inside its area.
    QCOMPARE(c->LogoX(), 20);
    QCOMPARE(c->ScreenSurface().image().pixel(25, 25), qRgb(0, 0, 0));
    c->setLogoVisible(true);
    c->MotionTick();
    QCOMPARE(c->ScreenSurface().image().pixel(25, 25), qRgb(200, 200, 200));
    // The 21st tick moved the logo to 21, so column 20 is background again.
    QCOMPARE(c->ScreenSurface().image().pixel(20, 25), qRgb(0, 0, 0));
}

// An unusable logo is stored before composing fails. A direct write passes the error on to its
// caller, while a timer tick turns it into a message, so the motion goes on.
void TestImageFloat::nonBitmapLogoReportsEveryTick()
{
    ScopedScriptedDialogs dialogs;
    QPicture graphic;
    QPainter p(&graphic);
    p.drawEllipse(0, 0, 30, 30);
    // A QPicture holds the complete recording only after the painter has ended.
    p.end();
    TImageFloat c;
    c.resize(100, 100);
    c.setLogoEnable(true);
    c.setLogo(solid(10, 10, qRgb(1, 2, 3)));
    // Runs the startup by its timer, so that the frame count below is taken from a running
    // control.
    c.StartupTimer().Tick();
    const long long frames = c.frameCount();
    // The write composes, so it raises itself; each tick then reports once.
    QVERIFY_THROWS_EXCEPTION(TError, c.setLogo(TPicture::fromGraphic(graphic)));
    QVERIFY(c.Logo().isGraphic());
    c.MotionTimer().Tick();
    c.MotionTimer().Tick();
    const QString text = QStringLiteral("Can only modify an image if it contains a bitmap.");
    QCOMPARE(dialogs->messageTexts(), (QStringList{text, text}));
    // The failed compositions are not counted as frames.
    QCOMPARE(c.frameCount(), frames);
    QCOMPARE(c.LogoX(), 2); // the step happened before the failing composition
    // A bitmap again: the next tick draws.
    c.setLogo(solid(10, 10, qRgb(1, 2, 3)));
    c.MotionTimer().Tick();
    QCOMPARE(dialogs->messages().size(), 2);
    QCOMPARE(c.ScreenSurface().image().pixel(4, 4), qRgb(1, 2, 3));
}

void TestImageFloat::settersRedrawOnlyWhileStill_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addRow("LogoWidth") << "LogoWidth" << QVariant(20);
    QTest::addRow("LogoHeight") << "LogoHeight" << QVariant(20);
    QTest::addRow("LogoLeft") << "LogoLeft" << QVariant(20);
    QTest::addRow("LogoTop") << "LogoTop" << QVariant(20);
    QTest::addRow("MaskEnable") << "MaskEnable" << QVariant(true);
    QTest::addRow("Mask") << "Mask" << QVariant::fromValue(TPicture(solid(5, 5, 0)));
}

// Writing by name works for declared properties only: setProperty returns false for a name the
// class does not declare, so a misspelt row fails here.
void TestImageFloat::settersRedrawOnlyWhileStill()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    auto c = startedFloat();
    long long frames = c->frameCount();
    QVERIFY(c->setProperty(property.toLatin1(), value));
    QCOMPARE(c->frameCount(), frames); // moving: the next tick draws
    c->setLogoEnable(false);
    // Read again, so that a frame drawn by switching the motion off is not counted as the
    // setter's.
    frames = c->frameCount();
    QVERIFY(c->setProperty(property.toLatin1(), value));
    // The value is the same as in the first write, so this also shows that an unchanged value
    // still redraws.
    QCOMPARE(c->frameCount(), frames + 1);
}

// LogoLeft and LogoTop are kept as values only. The drawing uses LogoX and LogoY, which the motion
// alone changes here.
void TestImageFloat::leftTopStoredButNotDrawn()
{
    TImageFloat c;
    c.resize(100, 100);
    c.setBgColor(Qt::black);
    c.setLogo(solid(10, 10, qRgb(50, 60, 70)));
    c.StartUp();
    c.setLogoLeft(40);
    c.setLogoTop(30);
    QCOMPARE(c.LogoLeft(), 40);
    QCOMPARE(c.LogoTop(), 30);
    QCOMPARE(c.LogoX(), 0);
    QCOMPARE(c.ScreenSurface().image().pixel(5, 5), qRgb(50, 60, 70));
    QCOMPARE(c.ScreenSurface().image().pixel(45, 35), qRgb(0, 0, 0));
}

void TestImageFloat::logoWriteTakesSize()
{
    TImageFloat c;
    c.setLogo(solid(38, 44, 0));
    QCOMPARE(c.LogoWidth(), 38);
    QCOMPARE(c.LogoHeight(), 44);
    // StartUp was not called; writing the logo did the initialisation as well.
    QVERIFY(!c.NeedsInit()); // the write composed
    // Logo returns the holder's own picture, not a copy, so the addresses are equal.
    QCOMPARE(&c.Logo(), &c.LogoHolder().picture());
    // With auto-size off the holder keeps its last size.
    c.setLogoAutoSize(false);
    c.setLogoWidth(70);
    c.setLogo(solid(12, 13, 0));
    // The logo write takes the size from the holder, which still has 38 by 44; the 70 written just
    // before is lost.
    QCOMPARE(c.LogoWidth(), 38);
    QCOMPARE(c.LogoHeight(), 44);
    // Switching auto-size on measures the current picture at once, without another logo write.
    c.setLogoAutoSize(true);
    QCOMPARE(c.LogoWidth(), 12);
    QCOMPARE(c.LogoHeight(), 13);
    // An empty picture keeps the size.
    c.setLogo(TPicture());
    QCOMPARE(c.LogoWidth(), 12);
}

// The timer runs only while the logo is enabled and the speed is above 0. The speed is the timer's
// interval, so a larger number means slower motion.
void TestImageFloat::timerFollowsEnableAndSpeed()
{
    TImageFloat c;
    QVERIFY(!c.MotionTimer().running());
    c.setLogoSpeed(40);
    QCOMPARE(c.MotionTimer().interval(), 40);
    QVERIFY(!c.MotionTimer().running());
    c.setLogoEnable(true);
    QVERIFY(c.MotionTimer().running());
    c.setLogoSpeed(0);
    QVERIFY(!c.MotionTimer().running());
    // The logo is still enabled, so an interval above 0 is enough to start the timer again.
    c.setLogoSpeed(25);
    QVERIFY(c.MotionTimer().running());
    c.setLogoEnable(false);
    QVERIFY(!c.MotionTimer().running());
    c.hide();
    c.setLogoEnable(true);
    QVERIFY(c.MotionTimer().running()); // hiding does not stop it
}

QTEST_MAIN(TestImageFloat)
#include "tst_imagefloat.moc"
