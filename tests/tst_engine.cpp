// The screensaver engine as a program: containers built by the real writer
// around the bundled template are run as they are (a container is itself
// the engine) and their snapshots are checked pixel by pixel.

#include "tests/enginefixture.h"

#include <QtTest>

#include <climits>

#include <csignal>

#include <signal.h>
#include <sys/resource.h>

using namespace tlm;
using namespace tlm::test;

namespace {

// The wipe tests place their check points by this size: half of the width is 200 and half of the
// height 150.
const QSize kScreen(400, 300);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kGrey(128, 128, 128);

// Turns the backgrounds on but adds no picture; callers follow it with addBackground, which raises
// the count.
TDesignModel backgroundsDesign()
{
    TDesignModel m;
    m.BgEnabled = true;
    return m;
}

// Fills the next free slot of the design and counts it, so pictures play in the order of the
// calls. speed is the milliseconds per tick of the transition, hold the milliseconds the picture
// then stays. The offsets count double on the screen: (10, 5) puts the picture at (20, 10).
void addBackground(TDesignModel& m, const QString& file, int type, int speed, int hold,
                   int posX = 0, int posY = 0)
{
    // The old count is the index of the new slot. The array's size is not checked here, so a
    // caller must not add more pictures than Bg has room for.
    BgPicture& b = m.Bg[size_t(m.BgImgCount++)];
    b.BgFileName = file;
    b.BgTranstype = type;
    b.BgImgSpeed = speed;
    b.BgImgTrnTime = hold;
    b.BgPosX = posX;
    b.BgPosY = posY;
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// QVERIFY2 returns from the function it stands in, so this belongs directly in a void test
// function, and the first wrong pixel ends that data row. The point is evaluated several times and
// must have no side effects. It must also lie inside the image.
#define CHECK_PIXEL(image, point, colour, tolerance)                                               \
    do {                                                                                           \
        const QRgb px_ = (image).pixel(point);                                                     \
        QVERIFY2(test::colourNear(px_, colour, tolerance),                                         \
                 qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")                    \
                                .arg((point).x())                                                  \
                                .arg((point).y())                                                  \
                                .arg(describe(px_), describe((colour).rgb()))));                   \
    } while (false)

using PixelList = QList<QPair<QPoint, QColor>>;

} // namespace

// Qt has to know the type before a test table can hold it as a column. The alias is needed because
// the comma inside QPair would split the macro's argument, here and in QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PixelList)

class TestEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cut_data();
    void cut();
    void secondPictureWipes_data();
    void secondPictureWipes();
    void firstWipeOverBlack();
    void tiling_data();
    void tiling();
    void scaledPictures_data();
    void scaledPictures();
    void wipeBetweenScaledPictures();
    void farOffsets_data();
    void farOffsets();
    void maskedLogo_data();
    void maskedLogo();
    void circlingLogo_data();
    void circlingLogo();
    void circlingFarOff();
    void videoPosition_data();
    void videoPosition();
    void videoLoops_data();
    void videoLoops();
    void steppedClockMatchesJump_data();
    void steppedClockMatchesJump();
    void snapshotBeyondMemory();
    void personalisedConfigListsTexts();
    void plainConfigShowsNameAndVersion();
    void stopSignalEndsAfterCleanup_data();
    void stopSignalEndsAfterCleanup();
};

void TestEngine::initTestCase()
{
    // The containers of the tests are built around this template; without it each of them would
    // fail with a less telling message.
    QVERIFY2(QFileInfo::exists(engineTemplatePath()), qPrintable(engineTemplatePath()));
}

void TestEngine::cut_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<PixelList>("pixels");
    // A 40 x 30 red picture at offset (10, 5), drawn at (20, 10); "Cut" at
    // 100 ms per tick comes in after one tick.
    QTest::addRow("before the cut")
        << qint64(50) << PixelList{{{20, 10}, kBlack}, {{40, 20}, kBlack}};
    // The picture covers x from 20 to 59 and y from 10 to 39. So (20, 10) and (59, 39) are its
    // outermost corners, and the black points lie one pixel beyond its four edges.
    QTest::addRow("after the cut")
        << qint64(150) << PixelList{{{20, 10}, kRed},  {{59, 39}, kRed},   {{19, 10}, kBlack},
                                    {{20, 9}, kBlack}, {{60, 39}, kBlack}, {{59, 40}, kBlack}};
    // The cut comes at 100 ms and the picture holds for 5000 ms, so 4000 ms is still within the
    // first showing.
    QTest::addRow("stays") << qint64(4000) << PixelList{{{20, 10}, kRed}, {{60, 40}, kBlack}};
}

void TestEngine::cut()
{
    QFETCH(qint64, ms);
    QFETCH(PixelList, pixels);
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    // Type 0 is the cut. Speed 100 makes the single tick end at 100 ms, between the table's 50 and
    // 150.
    addBackground(m, solidBmp(env, QStringLiteral("red.bmp"), 40, 30, kRed), 0, 100, 5000, 10, 5);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QImage frame = snapshot(env, scr, ms, kScreen);
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.size(), kScreen);
    for (const auto& [point, colour] : pixels)
        CHECK_PIXEL(frame, point, colour, 0);
}

void TestEngine::secondPictureWipes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<PixelList>("pixels");
    // Blue comes in over red; snapshots at half the transition's time.
    QTest::addRow("Left to Right") << 1 << PixelList{{{190, 150}, kBlue}, {{210, 150}, kRed}};
    // The opposite directions use the same points with the colours swapped, so a front running the
    // wrong way fails on both points.
    QTest::addRow("Right to Left") << 2 << PixelList{{{190, 150}, kRed}, {{210, 150}, kBlue}};
    QTest::addRow("Top to Bottom") << 3 << PixelList{{{200, 140}, kBlue}, {{200, 160}, kRed}};
    QTest::addRow("Bottom to Top") << 4 << PixelList{{{200, 140}, kRed}, {{200, 160}, kBlue}};
    // Diagonal fronts at half way: x + y = 350 from the named corner.
    QTest::addRow("LeftTop to RightBottom")
        << 5
        << PixelList{
               {{10, 10}, kBlue}, {{160, 180}, kBlue}, {{190, 170}, kRed}, {{390, 290}, kRed}};
    QTest::addRow("RightBottom to LeftTop")
        << 6
        << PixelList{
               {{10, 10}, kRed}, {{190, 150}, kRed}, {{215, 155}, kBlue}, {{390, 290}, kBlue}};
    // From the left bottom corner the way to a point is x + (300 - y). For (10, 10) that is 300,
    // less than 350 and so blue already; for (390, 290) it is 400 and still red.
    QTest::addRow("LeftBottom to RightTop")
        << 7
        << PixelList{{{10, 290}, kBlue}, {{390, 10}, kRed}, {{10, 10}, kBlue}, {{390, 290}, kRed}};
    // From the right top corner the way is (400 - x) + y: 300 for (390, 290), which is blue, and
    // 400 for (10, 10), which is red.
    QTest::addRow("RightTop to LeftBottom")
        << 8
        << PixelList{{{390, 10}, kBlue}, {{10, 290}, kRed}, {{10, 10}, kRed}, {{390, 290}, kBlue}};
}

void TestEngine::secondPictureWipes()
{
    QFETCH(int, type);
    QFETCH(PixelList, pixels);
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    addBackground(m, solidBmp(env, QStringLiteral("red.bmp"), 400, 300, kRed), 0, 100, 1000);
    // At 10 ms per tick the transition takes between 970 ms (97 ticks) and 2380 ms (238 ticks),
    // depending on the type.
    addBackground(m, solidBmp(env, QStringLiteral("blue.bmp"), 400, 300, kBlue), type, 10, 1000);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    // The preview's tick count on 281 x 193 at 10 ms per tick.
    const qint64 ticks = type <= 2 ? 141 : type <= 4 ? 97 : 238;
    // Red needs one tick of 100 ms for its cut and then holds for 1000 ms, so the second
    // transition begins at 1100 ms.
    const qint64 start = 100 + 1000;
    // One millisecond before the start the whole of red must still stand, so a transition that
    // begins early is caught.
    const QImage before = snapshot(env, scr, start - 1, kScreen);
    QVERIFY(!before.isNull());
    CHECK_PIXEL(before, QPoint(200, 150), kRed, 0);
    // For type 1 this is 1100 + 705 = 1805 ms, in tick 70 of 141. The front is then at about 70 /
    // 141 x 400 = 199, between the points at 190 and 210.
    const QImage half = snapshot(env, scr, start + ticks * 10 / 2, kScreen);
    QVERIFY(!half.isNull());
    for (const auto& [point, colour] : pixels)
        CHECK_PIXEL(half, point, colour, 0);
    // At the full tick count the front must have reached the far edge. All four corners are looked
    // at because each direction ends at a different one.
    const QImage done = snapshot(env, scr, start + ticks * 10, kScreen);
    for (const QPoint& p : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299)})
        CHECK_PIXEL(done, p, kBlue, 0);
    // Then the first picture comes in again, over the second.
    const QImage again = snapshot(env, scr, start + ticks * 10 + 1000 + 100, kScreen);
    CHECK_PIXEL(again, QPoint(200, 150), kRed, 0);
}

void TestEngine::firstWipeOverBlack()
{
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    // With a single picture there is nothing beneath the transition but the black screen, so the
    // part not yet reached must be black.
    addBackground(m, solidBmp(env, QStringLiteral("green.bmp"), 400, 300, kGreen), 1, 100, 1000);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    // "Left to Right" at 100 ms per tick: 141 ticks, 14.1 s.
    const QImage half = snapshot(env, scr, 7050, kScreen);
    QVERIFY(!half.isNull());
    CHECK_PIXEL(half, QPoint(195, 100), kGreen, 0);
    CHECK_PIXEL(half, QPoint(205, 100), kBlack, 0);
    // After 140 of 141 ticks the front is at about 397: x = 390 is covered and the last column is
    // not yet.
    const QImage nearlyDone = snapshot(env, scr, 14000, kScreen);
    CHECK_PIXEL(nearlyDone, QPoint(390, 100), kGreen, 0);
    CHECK_PIXEL(nearlyDone, QPoint(399, 100), kBlack, 0);
    // Tick 141 falls exactly at 14100 ms, and with it the last column must be filled.
    const QImage done = snapshot(env, scr, 14100, kScreen);
    CHECK_PIXEL(done, QPoint(399, 299), kGreen, 0);
    // A fade blends instead: half way is half of each.
    TDesignModel f = backgroundsDesign();
    // White over black makes the blend easy to read: the grey level is the share of the new
    // picture.
    addBackground(f, solidBmp(env, QStringLiteral("white.bmp"), 400, 300, kWhite), 9, 100, 1000);
    const QString fade = env.file(QStringLiteral("Fade.scr"));
    buildScr(env, f, fade);
    const QImage halfFade = snapshot(env, fade, 7050, kScreen);
    // Half of 255 is 127.5, which no pixel can hold, so a small tolerance takes up the rounding.
    // Two opposite corners show that the blend is even, with no front crossing the screen.
    CHECK_PIXEL(halfFade, QPoint(10, 10), QColor(128, 128, 128), 3);
    CHECK_PIXEL(halfFade, QPoint(390, 290), QColor(128, 128, 128), 3);
}

void TestEngine::scaledPictures_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<PixelList>("pixels");
    // Pictures red in their left half and blue in their right one, on
    // 400 x 300. A 40 x 10 one fits as 400 x 100 at y 100, black above and
    // below.
    QTest::addRow("wide, fit") << int(TPictureScale::Fit) << QSize(40, 10)
                               << PixelList{{{10, 50}, kBlack},   {{100, 99}, kBlack},
                                            {{100, 100}, kRed},   {{10, 150}, kRed},
                                            {{100, 199}, kRed},   {{100, 200}, kBlack},
                                            {{390, 150}, kBlue},  {{399, 100}, kBlue},
                                            {{390, 250}, kBlack}, {{0, 100}, kRed}};
    // Filled it is 1200 x 300 at x -400: the middle third shows, no black;
    // each source pixel spans 30, so the blend reaches 15 either side of 200.
    QTest::addRow("wide, fill") << int(TPictureScale::Fill) << QSize(40, 10)
                                << PixelList{{{0, 0}, kRed},      {{170, 150}, kRed},
                                             {{230, 150}, kBlue}, {{399, 299}, kBlue},
                                             {{0, 299}, kRed},    {{399, 0}, kBlue}};
    // A 10 x 40 one fits as 75 x 300 at x 162.
    QTest::addRow("tall, fit") << int(TPictureScale::Fit) << QSize(10, 40)
                               << PixelList{{{161, 150}, kBlack}, {{162, 150}, kRed},
                                            {{162, 0}, kRed},     {{236, 299}, kBlue},
                                            {{237, 150}, kBlack}, {{10, 10}, kBlack}};
    // Filled it is 400 x 1600 at y -650.
    QTest::addRow("tall, fill") << int(TPictureScale::Fill) << QSize(10, 40)
                                << PixelList{{{0, 0}, kRed},
                                             {{170, 299}, kRed},
                                             {{230, 0}, kBlue},
                                             {{399, 299}, kBlue}};
    // As small as a pixel, and the screen's own shape.
    QTest::addRow("two pixels, fit")
        << int(TPictureScale::Fit) << QSize(2, 1)
        << PixelList{{{0, 49}, kBlack}, {{0, 50}, kRed}, {{399, 249}, kBlue}, {{0, 250}, kBlack}};
    QTest::addRow("screen's shape, fill")
        << int(TPictureScale::Fill) << QSize(8, 6)
        << PixelList{{{0, 0}, kRed}, {{150, 299}, kRed}, {{250, 0}, kBlue}, {{399, 299}, kBlue}};
}

// A scaled picture is smooth between its pixels, the same colour far from
// its edges, and ignores its offset and tiles.
void TestEngine::scaledPictures()
{
    QFETCH(int, scale);
    QFETCH(QSize, picture);
    QFETCH(PixelList, pixels);
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    const int half = picture.width() / 2;
    const QString file =
        writeBmp(env.file(QStringLiteral("halves.bmp")), picture.width(), picture.height(), 24,
                 [half](int x, int) { return x < half ? kRed : kBlue; });
    addBackground(m, file, 0, 100, 5000, 30, -20);
    m.Bg[0].BgTiled = true;
    m.Bg[0].BgScale = TPictureScale(scale);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QImage frame = snapshot(env, scr, 150, kScreen);
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.size(), kScreen);
    for (const auto& [point, colour] : pixels)
        CHECK_PIXEL(frame, point, colour, 0);
    // Between the halves the colours blend: neither pure red nor pure blue.
    const int mid =
        scale == int(TPictureScale::Fit) && picture.height() > picture.width() ? 199 : 200;
    const QRgb between = frame.pixel(mid, 150);
    QVERIFY2(qRed(between) > 0 && qBlue(between) > 0, qPrintable(describe(between)));
}

// A wipe brings a fitted picture in over another: each with its own
// margins, the front between them.
void TestEngine::wipeBetweenScaledPictures()
{
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    addBackground(m, solidBmp(env, QStringLiteral("red.bmp"), 40, 10, kRed), 0, 100, 1000);
    addBackground(m, solidBmp(env, QStringLiteral("blue.bmp"), 10, 40, kBlue), 1, 10, 1000);
    m.Bg[0].BgScale = TPictureScale::Fit;
    m.Bg[1].BgScale = TPictureScale::Fill;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    // "Left to Right" over 141 ticks of 10 ms, after the first picture's
    // cut and display time: half way the front is at x 200.
    const QImage half = snapshot(env, scr, 1100 + 705, kScreen);
    QVERIFY(!half.isNull());
    for (const auto& [point, colour] : PixelList{{{10, 10}, kBlue},
                                                 {{190, 150}, kBlue},
                                                 {{10, 290}, kBlue},
                                                 {{210, 50}, kBlack},
                                                 {{210, 150}, kRed},
                                                 {{390, 150}, kRed},
                                                 {{390, 250}, kBlack}})
        CHECK_PIXEL(half, point, colour, 0);
    const QImage done = snapshot(env, scr, 1100 + 1410, kScreen);
    for (const QPoint& p : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299)})
        CHECK_PIXEL(done, p, kBlue, 0);
}

void TestEngine::tiling_data()
{
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("hv");
    QTest::addColumn<int>("posX");
    QTest::addColumn<PixelList>("pixels");
    // The 20 x 10 tile: red top left, blue top right, green bottom left,
    // white bottom right (quadrants of 10 x 5).
    QTest::addRow("straight") << false << false << 0
                              << PixelList{{{0, 0}, kRed},      {{10, 0}, kBlue},
                                           {{0, 5}, kGreen},    {{15, 7}, kWhite},
                                           {{20, 10}, kRed},    {{380, 290}, kRed},
                                           {{399, 299}, kWhite}};
    // The offset of 3 moves the pattern by 6 pixels. A tile starts at x = 6, its blue half at 16,
    // and x = 5 is the last blue column of the tile to the left.
    QTest::addRow("straight, offset 3")
        << false << false << 3 << PixelList{{{6, 0}, kRed}, {{5, 0}, kBlue}, {{16, 0}, kBlue}};
    // Every other row shifted by half a tile (10 pixels).
    QTest::addRow("brick, rows") << true << true << 0
                                 << PixelList{{{0, 0}, kRed},   {{0, 10}, kBlue},
                                              {{10, 10}, kRed}, {{0, 15}, kWhite},
                                              {{0, 20}, kRed},  {{0, 30}, kBlue}};
    // Every other column shifted down by half a tile (5 pixels).
    QTest::addRow("brick, columns")
        << true << false << 0 << PixelList{{{0, 0}, kRed},    {{20, 0}, kGreen}, {{20, 5}, kRed},
                                           {{30, 0}, kWhite}, {{40, 0}, kRed},   {{60, 0}, kGreen}};
}

void TestEngine::tiling()
{
    QFETCH(bool, moved);
    QFETCH(bool, hv);
    QFETCH(int, posX);
    QFETCH(PixelList, pixels);
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    const QString tile =
        writeBmp(env.file(QStringLiteral("tile.bmp")), 20, 10, 24, [](int x, int y) {
            // Four different quadrants make a shift by half a tile visible in either direction.
            return x < 10 ? (y < 5 ? kRed : kGreen) : (y < 5 ? kBlue : kWhite);
        });
    // At 1 ms per tick the cut is over long before the snapshot at 100 ms, and the hold of 1000 ms
    // has not run out.
    addBackground(m, tile, 0, 1, 1000, posX, 0);
    m.Bg[0].BgTiled = true;
    m.Bg[0].BgMoved = moved;
    m.Bg[0].BgHV = hv;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QImage frame = snapshot(env, scr, 100, kScreen);
    QVERIFY(!frame.isNull());
    for (const auto& [point, colour] : pixels)
        CHECK_PIXEL(frame, point, colour, 0);
}

void TestEngine::farOffsets_data()
{
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<int>("posX");
    QTest::addColumn<int>("posY");
    // The same layout at a small offset; none: all black.
    QTest::addColumn<int>("sameX");
    QTest::addColumn<int>("sameY");
    // Twice these offsets is far off the screen, not wrapped round onto it.
    QTest::addRow("largest") << false << INT_MAX << INT_MAX << 0 << 0;
    // In 32 bits twice INT_MIN would wrap to 0 and twice INT_MAX to -2. Either would leave part of
    // the 20 x 10 picture in the top left corner, where the black check finds it.
    QTest::addRow("smallest") << false << INT_MIN << INT_MIN << 0 << 0;
    // With y at 0 the picture is off the screen by its x offset alone, so a wrong x cannot hide
    // behind a y that is far off too.
    QTest::addRow("largest x") << false << INT_MAX << 0 << 0 << 0;
    // Tiled, the pattern stands where twice the offset puts it: 2 x INT_MAX
    // is 14 past a multiple of the 20-pixel tile, 2 x INT_MIN 4 past one of
    // the 10 rows (20 in brick rows).
    QTest::addRow("tiled") << true << INT_MAX << INT_MIN << 7 << 2;
}

void TestEngine::farOffsets()
{
    QFETCH(bool, tiled);
    QFETCH(int, posX);
    QFETCH(int, posY);
    QFETCH(int, sameX);
    QFETCH(int, sameY);
    TestEnvironment env;
    const QString tile =
        writeBmp(env.file(QStringLiteral("tile.bmp")), 20, 10, 24, [](int x, int y) {
            return x < 10 ? (y < 5 ? kRed : kGreen) : (y < 5 ? kBlue : kWhite);
        });
    // Builds and runs a container for one layout, so that the far offset and its small equal
    // differ in nothing but the position. The name holds the offsets, which gives the two layouts
    // of a pass a file each.
    auto frameAt = [&](int x, int y, bool moved) {
        TDesignModel m = backgroundsDesign();
        addBackground(m, tile, 0, 1, 1000, x, y);
        m.Bg[0].BgTiled = tiled;
        m.Bg[0].BgMoved = moved;
        m.Bg[0].BgHV = true;
        const QString scr = env.file(QStringLiteral("Saver%1_%2.scr").arg(x).arg(y));
        buildScr(env, m, scr);
        // The small frame keeps the pixel by pixel scan below short: 64 x 48 is 3072 points.
        return snapshot(env, scr, 100, QSize(64, 48));
    };
    // Both the straight and the brick pattern are tried. For a picture that is not tiled, moved
    // must make no difference.
    for (const bool moved : {false, true}) {
        const QImage far = frameAt(posX, posY, moved);
        QVERIFY(!far.isNull());
        if (tiled) {
            // Whole frames are compared, so the far offset has to match the small one in each
            // pixel and not just at chosen points.
            QVERIFY(far == frameAt(sameX, sameY, moved));
        } else {
            for (int y = 0; y < far.height(); ++y) {
                for (int x = 0; x < far.width(); ++x)
                    CHECK_PIXEL(far, QPoint(x, y), kBlack, 0);
            }
        }
    }
}

void TestEngine::maskedLogo_data()
{
    QTest::addColumn<bool>("mask");
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<PixelList>("pixels");
    // The 20 x 20 logo is red on its left half and black on its right; the
    // mask black on the left and white on the right; the screen grey. With
    // the mask, (background AND mask) OR logo: red left, grey right.
    // Floating 3 and 2 pixels every 100 ms: after 2 ticks at (6, 4).
    QTest::addRow("masked, at the start")
        << true << 20 << qint64(50)
        << PixelList{{{2, 2}, kRed}, {{15, 5}, kGrey}, {{20, 5}, kGrey}};
    // At (6, 4) the logo covers x from 6 to 25 and y from 4 to 23, the red half ending at x = 15.
    // (5, 10) and (11, 24) lie just outside. (2, 2) was red at the start and must be grey again.
    QTest::addRow("masked, two ticks")
        << true << 20 << qint64(250)
        << PixelList{{{8, 6}, kRed},   {{15, 23}, kRed},  {{21, 9}, kGrey},
                     {{5, 10}, kGrey}, {{11, 24}, kGrey}, {{2, 2}, kGrey}};
    // Without the mask the logo is opaque, so its black half covers the grey. (26, 9) is the first
    // column to its right.
    QTest::addRow("without the mask")
        << false << 20 << qint64(250)
        << PixelList{{{8, 6}, kRed}, {{21, 9}, kBlack}, {{26, 9}, kGrey}};
    // Drawn at the Image page's size: stretched to 40 x 40.
    QTest::addRow("masked, stretched") << true << 40 << qint64(50)
                                       << PixelList{{{15, 5}, kRed},
                                                    {{19, 39}, kRed},
                                                    {{25, 5}, kGrey},
                                                    {{41, 5}, kGrey},
                                                    {{5, 41}, kGrey}};
}

void TestEngine::maskedLogo()
{
    QFETCH(bool, mask);
    QFETCH(int, size);
    QFETCH(qint64, ms);
    QFETCH(PixelList, pixels);
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    // The 8 x 8 picture is tiled over the whole screen. Its long hold keeps the background still
    // during the snapshots, so what changes between them is the logo.
    addBackground(m, solidBmp(env, QStringLiteral("grey.bmp"), 8, 8, kGrey), 0, 1, 100000);
    m.Bg[0].BgTiled = true;
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = writeBmp(env.file(QStringLiteral("logo.bmp")), 20, 20, 24,
                           [](int x, int) { return x < 10 ? kRed : kBlack; });
    m.ImageWidth = size;
    m.ImageHeight = size;
    // The mask file is set in each row, and this flag alone decides whether it is used.
    m.MaskLoaded = mask;
    // Black in the mask clears the background under the red half, so that OR gives pure red. White
    // keeps the background under the black half, where OR adds nothing.
    m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 20, 20, 24,
                          [](int x, int) { return x < 10 ? kBlack : kWhite; });
    m.Effect = LogoEffect::Floating;
    m.SpeedFg = 100;
    m.HStepFg = 3;
    m.VStepFg = 2;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QImage frame = snapshot(env, scr, ms, kScreen);
    QVERIFY(!frame.isNull());
    for (const auto& [point, colour] : pixels)
        CHECK_PIXEL(frame, point, colour, 0);
}

void TestEngine::circlingLogo_data()
{
    QTest::addColumn<bool>("spiral");
    QTest::addColumn<int>("tick");
    QTest::addColumn<QPoint>("corner");
    // The preview's path on 281 x 193 with a 38 x 44 logo and diameters 100.
    QTest::addRow("tick 1") << false << 1 << QPoint(221, 74);
    QTest::addRow("tick 2") << false << 2 << QPoint(220, 75);
    QTest::addRow("tick 180") << false << 180 << QPoint(120, 173);
    QTest::addRow("tick 360") << false << 360 << QPoint(21, 73);
    QTest::addRow("tick 720") << false << 720 << QPoint(220, 74);
    QTest::addRow("spiral tick 1") << true << 1 << QPoint(220, 74);
    // Two rounds are 1440 ticks. The logo then stands in the centre for ticks 1441 and 1442, and
    // tick 1443 is back where tick 1 was.
    QTest::addRow("spiral tick 1441") << true << 1441 << QPoint(121, 74);
    QTest::addRow("spiral tick 1442") << true << 1442 << QPoint(121, 74);
    QTest::addRow("spiral tick 1443") << true << 1443 << QPoint(220, 74);
}

void TestEngine::circlingLogo()
{
    QFETCH(bool, spiral);
    QFETCH(int, tick);
    QFETCH(QPoint, corner);
    TestEnvironment env;
    // No background is enabled in this design, so whatever the logo does not cover is black.
    TDesignModel m;
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = solidBmp(env, QStringLiteral("logo.bmp"), 38, 44, kGreen);
    m.ImageWidth = 38;
    m.ImageHeight = 44;
    m.Effect = LogoEffect::Circle;
    m.SpeedFg = 10;
    m.DiaMeterX = 100;
    m.DiaMeterY = 100;
    m.CircleCenterEnabled = spiral;
    m.CircleCenterNo = 2;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    // The extra 5 ms put the moment in the middle of a tick of 10 ms, away from the change of
    // position at its edges. The frame has the preview's own size, so the table's positions hold
    // unscaled.
    const QImage frame = snapshot(env, scr, qint64(tick) * 10 + 5, QSize(281, 193));
    QVERIFY(!frame.isNull());
    CHECK_PIXEL(frame, corner, kGreen, 0);
    // The right edge is looked at in row 19 and not at the logo's bottom: at tick 180 the corner
    // is at y = 173, and 173 + 19 = 192 is the last row of the screen.
    CHECK_PIXEL(frame, corner + QPoint(37, 19), kGreen, 0);
    CHECK_PIXEL(frame, corner - QPoint(1, 0), kBlack, 0);
    CHECK_PIXEL(frame, corner + QPoint(38, 0), kBlack, 0);
    // The row above the logo exists only if the corner is not at the top edge.
    if (corner.y() > 0)
        CHECK_PIXEL(frame, corner - QPoint(0, 1), kBlack, 0);
}

void TestEngine::circlingFarOff()
{
    // Diameters as large as a design line can hold put the logo far off
    // the screen: nothing of it shows, and nothing overflows on the way.
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = solidBmp(env, QStringLiteral("logo.bmp"), 38, 44, kGreen);
    m.ImageWidth = 38;
    m.ImageHeight = 44;
    m.Effect = LogoEffect::Circle;
    m.SpeedFg = 10;
    // The two extremes have opposite signs, so both ends of the int range go through the
    // position's arithmetic in one run.
    m.DiaMeterX = INT_MAX;
    m.DiaMeterY = INT_MIN;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    // At 10 ms per tick these are the start, tick 1 and tick 90. Tick 90 is an eighth of a round,
    // where both diameters push the logo away from the centre.
    for (const qint64 ms : {qint64(0), qint64(15), qint64(905)}) {
        const QImage frame = snapshot(env, scr, ms, QSize(64, 48));
        QVERIFY(!frame.isNull());
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x)
                CHECK_PIXEL(frame, QPoint(x, y), kBlack, 0);
        }
    }
}

void TestEngine::videoPosition_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<QPoint>("corner");
    QTest::addRow("top left") << 1 << QPoint(0, 0);
    QTest::addRow("bottom left") << 2 << QPoint(0, 240);
    // The 80 x 60 video leaves 320 x 240 of the screen free. Half of that is the centre's corner,
    // all of it the bottom right one.
    QTest::addRow("centre") << 3 << QPoint(160, 120);
    QTest::addRow("top right") << 4 << QPoint(320, 0);
    QTest::addRow("bottom right") << 5 << QPoint(320, 240);
}

void TestEngine::videoPosition()
{
    QFETCH(int, pos);
    QFETCH(QPoint, corner);
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.VideoScr = true;
    // All ten frames are the same green, so it does not matter which of them is showing at 100 ms.
    m.VideoFile = writeAvi(env.file(QStringLiteral("clip.avi")), 80, 60, 10, 25, AviCodec::Rgb24,
                           [](int, int, int) { return QColor(0, 255, 0); });
    m.HSize = 80;
    m.VSize = 60;
    m.Pos = VideoPosition(pos);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QImage frame = snapshot(env, scr, 100, kScreen);
    QVERIFY(!frame.isNull());
    // The points lie two pixels inside the video's corners, and the tolerance allows for slight
    // changes of colour on the way from the file to the screen. The black around the video has to
    // be exact.
    CHECK_PIXEL(frame, corner + QPoint(2, 2), kGreen, 8);
    CHECK_PIXEL(frame, corner + QPoint(77, 57), kGreen, 8);
    // QRect's right and bottom are the last pixels inside: for the top left position bottomRight()
    // is (79, 59), and one further, (80, 60), is outside.
    const QRect video(corner, QSize(80, 60));
    for (const QPoint& p : {video.topLeft() - QPoint(1, 1), video.bottomRight() + QPoint(1, 1),
                            QPoint(video.center().x(), video.top() - 1),
                            QPoint(video.center().x(), video.bottom() + 1)}) {
        // A video in a corner of the screen has some of these points off the screen, such as (-1,
        // -1) for the top left, and those cannot be read.
        if (QRect(QPoint(0, 0), kScreen).contains(p))
            CHECK_PIXEL(frame, p, kBlack, 0);
    }
}

void TestEngine::videoLoops_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QColor>("colour");
    // Ten frames at 25 per second: red for the first 40 ms of each 400 ms
    // round, green after.
    QTest::addRow("first frame") << qint64(20) << kRed;
    QTest::addRow("later frame") << qint64(200) << kGreen;
    QTest::addRow("first frame again") << qint64(420) << kRed;
    QTest::addRow("round three, later frame") << qint64(1000) << kGreen;
    // 1210 is 10 ms past three rounds of 400 ms. A small delay at each restart would add up and
    // show here as the wrong frame.
    QTest::addRow("round four, first frame") << qint64(1210) << kRed;
}

void TestEngine::videoLoops()
{
    QFETCH(qint64, ms);
    QFETCH(QColor, colour);
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.VideoScr = true;
    m.VideoFile = writeAvi(env.file(QStringLiteral("clip.avi")), 80, 60, 10, 25, AviCodec::Rgb24,
                           [](int frame, int, int) { return frame == 0 ? kRed : kGreen; });
    m.HSize = 80;
    m.VSize = 60;
    m.Pos = VideoPosition::TopLeft;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QImage frame = snapshot(env, scr, ms, kScreen);
    QVERIFY(!frame.isNull());
    CHECK_PIXEL(frame, QPoint(40, 30), colour, 8);
}

void TestEngine::steppedClockMatchesJump_data()
{
    // type is the second picture's transition and effect the number cast to LogoEffect for the
    // logo's movement.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("effect");
    QTest::addRow("Right to Left, floating") << 2 << 1;
    QTest::addRow("Bottom to Top, floating") << 4 << 1;
    QTest::addRow("RightBottom to LeftTop, floating") << 6 << 1;
    QTest::addRow("LeftBottom to RightTop, circling") << 7 << 3;
    QTest::addRow("Fade, circling") << 9 << 3;
}

void TestEngine::steppedClockMatchesJump()
{
    // The incremental drawing of a running window and the direct drawing of
    // a moment give the same picture.
    QFETCH(int, type);
    QFETCH(int, effect);
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    // Short ticks and holds of 100 ms make the two pictures take turns several times before the
    // later snapshots, so the stepped run draws many transitions over each other.
    addBackground(m, writeBmp(env.file(QStringLiteral("a.bmp")), 64, 48), 0, 10, 100);
    addBackground(m,
                  writeBmp(env.file(QStringLiteral("b.bmp")), 30, 20, 24,
                           [](int x, int y) { return QColor(x * 8, y * 12, 200); }),
                  type, 10, 100, -3, 4);
    m.Bg[1].BgTiled = true;
    m.Bg[1].BgMoved = true;
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = writeBmp(env.file(QStringLiteral("logo.bmp")), 30, 30);
    m.MaskLoaded = true;
    m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 30, 30, 24,
                          [](int x, int y) { return (x + y) % 3 ? kWhite : kBlack; });
    m.ImageWidth = 30;
    m.ImageHeight = 30;
    m.Effect = LogoEffect(effect);
    m.SpeedFg = 20;
    // The logo moves by less than its own size, so each old position overlaps the new one and just
    // the strip it leaves has to be restored.
    m.HStepFg = 7;
    m.VStepFg = 5;
    m.DiaMeterX = 60;
    m.DiaMeterY = 40;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    // 4000 is a multiple of the 16 ms step, while 1500 and 2345 leave 12 and 9 ms over. The
    // stepped run must therefore reach the moment asked for and not stop at its last full step.
    for (qint64 ms : {qint64(1500), qint64(2345), qint64(4000)}) {
        const QImage jumped = snapshot(env, scr, ms, QSize(200, 150));
        const QImage stepped = snapshot(env, scr, ms, QSize(200, 150),
                                        {QStringLiteral("--step"), QStringLiteral("16")});
        QVERIFY(!jumped.isNull());
        // A missing stepped frame fails here too, since a null image does not equal the one just
        // checked.
        QVERIFY(jumped == stepped);
    }
}

void TestEngine::snapshotBeyondMemory()
{
#if defined(TESSALOOM_SANITIZED_BUILD)
    QSKIP("A sanitizer reserves more address space than the limit this test sets");
#endif
    // A frame of 16384 x 16384 needs 1 GiB, and the picture laid out over
    // it as much again; with 1.5 GB of address space there is not room for
    // both. The engine says so rather than drawing from memory it lacks.
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    addBackground(m, solidBmp(env, QStringLiteral("red.bmp"), 40, 30, kRed), 0, 100, 5000);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QString png = env.file(QStringLiteral("big.png"));
    QProcess p;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(penv);
    // The modifier runs in the child between fork and exec. The limit is kept across exec and
    // binds the engine, while the test program keeps its own address space.
    p.setChildProcessModifier([] {
        // 1500 shifted by 20 is 1500 MiB: enough for one buffer of 1024 MiB, too little for two.
        const rlimit limit{rlim_t(1500) << 20, rlim_t(1500) << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    // At 1500 ms the picture is in its hold, between 100 and 5100 ms, so the engine has a
    // background to lay out and not just an empty screen.
    p.start(scr, {QStringLiteral("--snapshot"), QStringLiteral("1500"), png,
                  QStringLiteral("--size"), QStringLiteral("16384x16384")});
    QVERIFY(p.waitForStarted(10000));
    if (!p.waitForFinished(60000))
        p.kill();
    // A crash on a failed allocation would end the process by a signal; the engine has to notice
    // the lack itself and leave with exit code 1.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains("not enough memory"), err.constData());
    // A run that failed must not leave a picture behind that could be taken for a result.
    QVERIFY(!QFileInfo::exists(png));
}

void TestEngine::personalisedConfigListsTexts()
{
    TestEnvironment env;
    TDesignModel m;
    const QString config = solidBmp(env, QStringLiteral("config.bmp"), 279, 63, kBlue);
    // Beside plain rows there is one with an equals sign and an empty one in the middle: the first
    // must not be cut at the sign, and the second must keep its place.
    const std::array<QString, 5> texts{QStringLiteral("Made by Ana"), QStringLiteral("row=one"),
                                       QString(), QStringLiteral("row three"),
                                       QStringLiteral("last row")};
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr, config, texts);
    const EngineResult r = runEngine(scr, {QStringLiteral("/c"), QStringLiteral("--print-config")});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = QString::fromLocal8Bit(r.out).split(QLatin1Char('\n'));
    // Each of the five rows ends with a line break, so splitting yields a sixth, empty piece after
    // the last one.
    QCOMPARE(lines.size(), 6);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(lines[i], texts[size_t(i)]);
    // "/C:1234" (a parent window on Windows) is configuration too.
    const EngineResult upper =
        runEngine(scr, {QStringLiteral("/C:1234"), QStringLiteral("--print-config")});
    QCOMPARE(upper.out, r.out);
}

void TestEngine::plainConfigShowsNameAndVersion()
{
    TestEnvironment env;
    TDesignModel m;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    // Neither a configuration picture nor texts are passed, so the engine has to fall back on its
    // own name and version.
    buildScr(env, m, scr);
    const EngineResult r = runEngine(scr, {QStringLiteral("--print-config")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromLocal8Bit(r.out).trimmed(), QStringLiteral("Tessaloom screensaver 1.3"));
}

void TestEngine::stopSignalEndsAfterCleanup_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << int(SIGTERM);
    QTest::addRow("SIGINT") << int(SIGINT);
}

// XScreenSaver ends a hack with SIGTERM and takes any other end for a fault:
// the engine stops its sound, leaves no temporary file behind and then ends
// by the signal it was sent.
void TestEngine::stopSignalEndsAfterCleanup()
{
    QFETCH(int, signal);
    TestEnvironment env;
    TDesignModel m = backgroundsDesign();
    addBackground(m, solidBmp(env, QStringLiteral("red.bmp"), 40, 30, kRed), 0, 100, 5000);
    // Sound is switched on so that the engine has something to stop and tidy up when the signal
    // comes.
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 2000);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    // The engine gets an empty temporary directory of its own, so whatever is found there at the
    // end was left by it.
    const QString tmp = env.file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp));

    QProcess p;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    penv.insert(QStringLiteral("TMPDIR"), tmp);
    penv.insert(QStringLiteral("XDG_RUNTIME_DIR"), env.file(QStringLiteral("runtime")));
    p.setProcessEnvironment(penv);
    p.start(scr, {QStringLiteral("--window"), QStringLiteral("-fps"), QStringLiteral("-delay"),
                  QStringLiteral("20000")});
    QVERIFY(p.waitForStarted(10000));
    // Once it catches the signal (or while it still starts: a signal then
    // must end it too), only the engine itself can end by that signal.
    const QString status = QStringLiteral("/proc/%1/status").arg(p.processId());
    // The SigCgt line of the status file is a hexadecimal mask of the caught signals, with bit n -
    // 1 standing for signal n: SIGTERM is 15, so bit 14 or 4000, and SIGINT is 2, so bit 1. mid(7)
    // skips the label.
    auto catches = [&status, signal] {
        for (const QByteArray& line : readFile(status).split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        // The literal has to be unsigned long long like the other return, or the lambda's return
        // type could not be deduced. This result also covers a process whose status can no longer
        // be read.
        return 0ull;
    };
    // An engine that has already ended stops the wait at once; the next line then reports its
    // error output instead of a bare timeout.
    QTRY_VERIFY_WITH_TIMEOUT(catches() || p.state() == QProcess::NotRunning, 30000);
    QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
    // QProcess::terminate() would send SIGTERM whatever the row asks for, so the signal is sent
    // directly.
    QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
    if (!p.waitForFinished(30000)) {
        // The engine is ended by force and waited for, so that it does not outlive the test and
        // its error output is complete for the message.
        p.kill();
        p.waitForFinished();
        QFAIL(qPrintable(QStringLiteral("the engine did not end on the signal: ") +
                         QString::fromLocal8Bit(p.readAllStandardError())));
    }
    // QProcess reports an end by a signal as CrashExit with the signal's number as exit code. An
    // engine that cleaned up and then returned normally, even with code 0, fails here.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QCOMPARE(p.exitCode(), signal);
    // Hidden entries are listed too, since temporary files may have names that begin with a dot.
    QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// The test program needs no display of its own: it opens no window, and the engines run as
// separate processes.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
