// The Qt-free screen core that the Windows engine compiles, checked here
// against the Linux engine's Qt readers and drawing: the design block and
// its integers, the container index and its refusals, picture layouts, a
// BMP's bit fields and pictures drawn by their alpha.

#include "design/designlist.h"
#include "engine/containerreader.h"
#include "engine/enginescene.h"
#include "engine/stretch.h"
#include "formats/containerlayout.h"
#include "formats/setuplayout.h"
#include "platform/errors.h"
#include "scenecore/alpha.h"
#include "scenecore/bitfields.h"
#include "scenecore/blend.h"
#include "scenecore/containerindex.h"
#include "scenecore/designblock.h"
#include "scenecore/placement.h"
#include "scenecore/scaling.h"
#include "tests/enginefixture.h"

#include <QtEndian>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// The container bytes as the plain reader sees them.
class TBytes : public scene::TByteSource {
public:
    // The reader keeps a reference to the caller's bytes, not a copy, so the array must outlive
    // it. A temporary QByteArray passed here would be gone before the first read.
    explicit TBytes(const QByteArray& b)
        : m_b(b)
    {
    }
    long long size() const override { return m_b.size(); }
    bool read(long long offset, long long length, std::string* out) const override
    {
        // The order of the tests keeps the arithmetic in range: once offset lies between 0 and the
        // size, the subtraction can't go negative, and offset + length, which could overflow, is
        // not formed. With 10 bytes, offset 10 and length 0 succeed with an empty string, while
        // offset 8 and length 3 fail because 3 > 2. On a refusal *out is left as it was.
        if (offset < 0 || length < 0 || offset > m_b.size() || length > m_b.size() - offset)
            return false;
        out->assign(m_b.constData() + offset, size_t(length));
        return true;
    }

private:
    const QByteArray& m_b;
};

// Turns the exception of toInteger into a plain verdict that can be compared with
// scene::parseInteger. When toInteger throws, the assignment doesn't happen and *value keeps what
// it held.
bool qtInteger(const QString& text, int* value)
{
    try {
        *value = toInteger(text);
        return true;
    } catch (const TError&) {
        return false;
    }
}

// Whether target pixel `i` of `to`, its centre mapped back into `from`, lies
// over source pixel `s`. Fixed-point steps may drift by a 65536th of a pixel
// per pixel, so a centre that close to an edge may show either neighbour.
bool centreLiesOver(qint64 i, qint64 s, qint64 from, qint64 to)
{
    const qint64 centre = (2 * i + 1) * from; // in units of 1 / (2 * to) source pixels
    const qint64 slack = (2 * to * (i + 1)) / 65536 + 1;
    return 2 * to * s - slack <= centre && centre <= 2 * to * (s + 1) + slack;
}

} // namespace

class TestSceneCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyListMatchesDesignList_data();
    void keyListMatchesDesignList();
    void integersAsTheDesignList_data();
    void integersAsTheDesignList();
    void containerAsTheLinuxReader_data();
    void containerAsTheLinuxReader();
    void designBlockLinesBothReadersNeed_data();
    void designBlockLinesBothReadersNeed();
    void tiledSourceMatchesLayout_data();
    void tiledSourceMatchesLayout();
    void stretchShowsThePixelUnderEachCentre_data();
    void stretchShowsThePixelUnderEachCentre();
    void stretchPicksTheseColumns_data();
    void stretchPicksTheseColumns();
    void stretchKeepsAlpha();
    void scaledPlacement_data();
    void scaledPlacement();
    void smoothScaling_data();
    void smoothScaling();
    void smoothScalingKeepsAFlatPicture();
    void smoothScalingDrawsOnlyTheScreensPart();
    void scaledLayout_data();
    void scaledLayout();
    void bitFieldComponent_data();
    void bitFieldComponent();
    void storedBitMasks_data();
    void storedBitMasks();
    void premultipliedAsQt();
    void visibleAlpha_data();
    void visibleAlpha();
    void fadeBlend_data();
    void fadeBlend();
};

void TestSceneCore::keyListMatchesDesignList_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QStringList>("keys");
    // Every row is asked for the same keys: spellings that differ in case, a key with no text and
    // one that isn't there.
    const QStringList keys{"NoneScr", "noneSCR", "Text1", "Empty", "Missing", "a", "B"};
    QTest::addRow("CR LF") << QByteArray("NoneScr=true\r\nText1=x=y\r\nEmpty=\r\n") << keys;
    QTest::addRow("first match wins, any case")
        << QByteArray("nonescr=first\nNONESCR=second\n") << keys;
    QTest::addRow("lone CR, lone LF, mixed") << QByteArray("a=1\rB=2\nText1=3\r\n\r\n") << keys;
    // The explicit length of 16 carries the zero byte and the text behind it into the block; built
    // from the bare literal, the array would end after "B=2".
    QTest::addRow("zero ends the text") << QByteArray("a=1\nB=2\0\nText1=3", 16) << keys;
    QTest::addRow("line without =") << QByteArray("NoneScr\nNoneScr=later\n") << keys;
    // The literal is split after \xdf because a hex escape takes all the hex digits that follow,
    // and the "e" would become part of it.
    QTest::addRow("Latin-1 bytes") << QByteArray("Text1=Gr\xfc\xdf"
                                                 "e\nEmpty=\xff\n")
                                   << keys;
    QTest::addRow("no final line end") << QByteArray("a=1\nB=2") << keys;
}

void TestSceneCore::keyListMatchesDesignList()
{
    QFETCH(QByteArray, block);
    QFETCH(QStringList, keys);
    const TDesignList expected = TDesignList::fromBytes(block);
    const scene::TKeyList actual =
        scene::TKeyList::fromBytes(block.constData(), size_t(block.size()));
    // Compared before the keys, so that a difference in splitting lines shows even where no key in
    // the list reaches the line.
    QCOMPARE(int(actual.lines().size()), expected.count());
    for (const QString& key : keys) {
        const QByteArray k = key.toLatin1();
        // Presence is compared apart from the value, which keeps a key with empty text, such as
        // Empty in the first row, distinct from a missing one.
        QCOMPARE(actual.has(k.constData()), expected.hasKey(key));
        QCOMPARE(QString::fromLatin1(actual.value(k.constData()).c_str()), expected.value(key));
    }
}

void TestSceneCore::integersAsTheDesignList_data()
{
    QTest::addColumn<QString>("text");
    // The decimal rows sit on both sides of the 32-bit limits, 2147483647 against 2147483648 and
    // the same below zero; $7FFFFFFF and $80000000 do it in hexadecimal. The remaining ones try
    // prefixes, signs without digits, spaces and trailing characters. No verdict is listed, since
    // the Qt side gives it. The empty text gets a readable row name.
    for (const char* t : {"0",          "17",          "-17",        "+17",
                          "2147483647", "-2147483648", "2147483648", "-2147483649",
                          "$1F",        "$ff",         "0x1F",       "0X1f",
                          "-$10",       "+0x10",       "",           "-",
                          "+",          "$",           "0x",         " 1",
                          "1 ",         "1a",          "a1",         "12345678901234567890",
                          "007",        "$7FFFFFFF",   "$80000000",  "-$80000000",
                          "1.5",        "1e3"})
        QTest::addRow("%s", *t ? t : "(empty)") << QString::fromLatin1(t);
}

void TestSceneCore::integersAsTheDesignList()
{
    QFETCH(QString, text);
    int expected = 0;
    int actual = 0;
    const bool qtOk = qtInteger(text, &expected);
    const bool plainOk = scene::parseInteger(text.toStdString(), &actual);
    // The verdicts must agree before the numbers mean anything: after a refusal, expected still
    // holds its starting 0, so the values are compared just for accepted texts.
    QCOMPARE(plainOk, qtOk);
    if (qtOk)
        QCOMPARE(actual, expected);
}

void TestSceneCore::containerAsTheLinuxReader_data()
{
    QTest::addColumn<int>("cut");
    // Whole, and cut short in every region: the same verdict from both.
    for (int cut :
         {0, 100, 300, 2000, 5000, 9000, 12000, 540000, 542000, 542100, 549999, 550000, 550010})
        QTest::addRow("%d bytes off", cut) << cut;
}

void TestSceneCore::containerAsTheLinuxReader()
{
    QFETCH(int, cut);
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    for (int i = 0; i < 3; ++i) {
        BgPicture& b = m.Bg[size_t(m.BgImgCount++)];
        b.BgFileName = writeBmp(env.file(QStringLiteral("bg%1.bmp").arg(i)), 30 + i, 20, 24);
        b.BgTranstype = i * 4;
        b.BgImgSpeed = 10 + i;
        b.BgImgTrnTime = 1000 * i;
        b.BgPosX = -i;
        b.BgPosY = i * 3;
        b.BgTiled = i == 1;
        b.BgMoved = i == 1;
        b.BgHV = i == 2;
        b.BgScale = TPictureScale(i); // as placed, fit, fill
    }
    m.ImageScr = true;
    m.ImageFile = writeBmp(env.file(QStringLiteral("logo.bmp")), 12, 10, 24);
    m.MaskLoaded = true;
    m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 12, 10, 24);
    m.Effect = LogoEffect::Circle;
    m.SpeedFg = 20;
    m.DiaMeterX = 77;
    m.DiaMeterY = 55;
    m.CircleCenterEnabled = true;
    m.CircleCenterNo = 4;
    m.VideoScr = true;
    m.VideoFile = writeAvi(env.file(QStringLiteral("clip.avi")), 16, 12, 2);
    m.HSize = 160;
    m.VSize = 120;
    m.Pos = VideoPosition::TopRight;
    m.AudioEnabled = true;
    m.AudioNo = 2;
    m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 50);
    m.Audio[0].TimeBetweenTracks = 3;
    m.Audio[1].AudioFile = writeMidi(env.file(QStringLiteral("b.mid")));
    m.Audio[1].TimeBetweenTracks = 0;
    const QString bitmap = writeBmp(env.file(QStringLiteral("config.bmp")), 20, 10, 24);
    QByteArray bytes = buildScr(env, m, env.file(QStringLiteral("Saver.scr")), bitmap,
                                {QStringLiteral("one"), QStringLiteral("two"), QString(),
                                 QStringLiteral("four"), QStringLiteral("five")});
    bytes.chop(cut);

    engine::TContainer expected;
    const bool linuxOk = expected.openData(bytes);
    scene::TSceneDesign actual;
    std::string error;
    const bool plainOk = scene::readContainer(TBytes(bytes), &actual, &error);
    QCOMPARE(plainOk, linuxOk);
    if (!linuxOk) {
        QCOMPARE(QString::fromStdString(error), expected.errorMessage());
        return;
    }
    const TDesignModel& e = expected.design();
    QCOMPARE(actual.backgrounds.size(), size_t(e.BgImgCount));
    for (int i = 0; i < e.BgImgCount; ++i) {
        const scene::TSceneBackground& a = actual.backgrounds[size_t(i)];
        const BgPicture& b = e.Bg[size_t(i)];
        QCOMPARE(a.transType, b.BgTranstype);
        QCOMPARE(a.speedMs, b.BgImgSpeed);
        QCOMPARE(a.holdMs, b.BgImgTrnTime);
        QCOMPARE(a.posX, b.BgPosX);
        QCOMPARE(a.posY, b.BgPosY);
        QCOMPARE(a.tiled, b.BgTiled);
        QCOMPARE(a.moved, b.BgMoved);
        QCOMPARE(a.hv, b.BgHV);
        QCOMPARE(a.scale, b.BgScale);
        QCOMPARE(actual.backgroundEntries[size_t(i)].offset,
                 expected.backgrounds()[size_t(i)].offset);
        QCOMPARE(actual.backgroundEntries[size_t(i)].length,
                 expected.backgrounds()[size_t(i)].length);
    }
    QCOMPARE(actual.effect, int(e.Effect));
    QCOMPARE(actual.speedFg, e.SpeedFg);
    QCOMPARE(actual.diaMeterX, e.DiaMeterX);
    QCOMPARE(actual.diaMeterY, e.DiaMeterY);
    QCOMPARE(actual.circleCenterEnabled, e.CircleCenterEnabled);
    QCOMPARE(actual.circleCenterNo, e.CircleCenterNo);
    QCOMPARE(actual.hSize, e.HSize);
    QCOMPARE(actual.vSize, e.VSize);
    QCOMPARE(actual.pos, int(e.Pos));
    QCOMPARE(actual.maskLoaded, e.MaskLoaded);
    QCOMPARE(actual.wizard, expected.wizard());
    for (int k = 0; k < 5; ++k)
        QCOMPARE(QString::fromStdString(actual.texts[k]), expected.texts()[k]);
    QCOMPARE(actual.logo.offset, expected.logo().offset);
    QCOMPARE(actual.mask.offset, expected.mask().offset);
    QCOMPARE(actual.configBitmap.offset, expected.configBitmap().offset);
    QCOMPARE(actual.video.offset, expected.video().offset);
    QCOMPARE(actual.video.length, expected.video().length);
    QCOMPARE(actual.trackEntries.size(), expected.tracks().size());
    for (size_t j = 0; j < actual.trackEntries.size(); ++j) {
        QCOMPARE(actual.trackEntries[j].offset, expected.tracks()[j].offset);
        QCOMPARE(actual.trackEntries[j].length, expected.tracks()[j].length);
        QCOMPARE(actual.timeBetweenTracks[j], e.Audio[j].TimeBetweenTracks);
    }
}

void TestSceneCore::designBlockLinesBothReadersNeed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QString>("error");
    const QString damaged = QStringLiteral("damaged screensaver container: the design block has no "
                                           "%1 line");
    for (const char* flag :
         {"VideoScr", "ImageScr", "MaskLoaded", "BgEnabled", "AudioEnabled", "ElipseEnabled"})
        QTest::addRow("without %s", flag) << QByteArray(flag) + "=false\r\n"
                                          << QByteArray() << damaged.arg(QLatin1String(flag));
    QTest::addRow("without NoneScr")
        << QByteArray("NoneScr=true\r\n") << QByteArray()
        << QStringLiteral("not a screensaver container (no design at 542000)");
    QTest::addRow("NoneScr as a later line")
        << QByteArray("NoneScr=true\r\nVideoPosX=0\r\n")
        << QByteArray("VideoPosX=0\r\nNoneScr=true\r\n")
        << QStringLiteral("not a screensaver container (no design at 542000)");
    // Keys are compared ignoring case; other lines may go.
    QTest::addRow("flags in other cases")
        << QByteArray("VideoScr=false\r\n") << QByteArray("VIDEOSCR=false\r\n") << QString();
    QTest::addRow("first line in lower case")
        << QByteArray("NoneScr=true\r\n") << QByteArray("nonescr=true\r\n") << QString();
    QTest::addRow("without CircleCenterEnabled")
        << QByteArray("CircleCenterEnabled=false\r\n") << QByteArray() << QString();
}

void TestSceneCore::designBlockLinesBothReadersNeed()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, replacement);
    QFETCH(QString, error);
    TestEnvironment env;
    QByteArray bytes = buildScr(env, TDesignModel{}, env.file(QStringLiteral("Saver.scr")));
    const int room = int(container::kPayloadOffset - container::kDesignOffset);
    QByteArray block = bytes.mid(int(container::kDesignOffset), room);
    QVERIFY2(block.contains(line), line.constData());
    block.replace(line, replacement);
    block.append(QByteArray(room - block.size(), '\0'));
    bytes.replace(int(container::kDesignOffset), room, block);

    engine::TContainer linuxReader;
    const bool linuxOk = linuxReader.openData(bytes);
    scene::TSceneDesign design;
    std::string plainError;
    const bool plainOk = scene::readContainer(TBytes(bytes), &design, &plainError);
    QCOMPARE(linuxOk, error.isEmpty());
    QCOMPARE(plainOk, error.isEmpty());
    if (!error.isEmpty()) {
        QCOMPARE(linuxReader.errorMessage(), error);
        QCOMPARE(QString::fromStdString(plainError), error);
    }
}

void TestSceneCore::tiledSourceMatchesLayout_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("posX");
    QTest::addColumn<int>("posY");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("hv");
    QTest::addRow("plain") << 13 << 7 << 0 << 0 << false << false;
    QTest::addRow("plain, offsets") << 13 << 7 << 5 << -3 << false << false;
    // Half of an odd tile isn't a whole number of pixels (13 / 2 = 6.5), so both sides have to
    // round the shift of the brick pattern alike.
    QTest::addRow("brick rows, odd width") << 13 << 7 << -11 << 4 << true << true;
    QTest::addRow("brick columns, odd height") << 12 << 9 << 3 << -20 << true << false;
    // Offsets close to the ends of int: twice 2000000000 no longer fits, so careless arithmetic on
    // the position shows up here.
    QTest::addRow("far offsets") << 10 << 10 << 2000000000 << -2000000000 << true << true;
    QTest::addRow("one pixel") << 1 << 1 << 3 << 3 << true << false;
}

// A cross-check of the two tilings of one placement: the Linux engine's
// layout fills with a brush at the placement's phase, the Windows engine
// looks each pixel up with tiledSource().
void TestSceneCore::tiledSourceMatchesLayout()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, posX);
    QFETCH(int, posY);
    QFETCH(bool, moved);
    QFETCH(bool, hv);
    // The colour names the pixel. The largest picture sides in the rows are 13 and 10, so x * 9
    // and y * 13 reach at most 108 and 117, stay within a byte and don't repeat. Equal colours
    // therefore mean equal positions.
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x * 9, y * 13, 100));
    }
    BgPicture settings;
    settings.BgPosX = posX;
    settings.BgPosY = posY;
    settings.BgTiled = true;
    settings.BgMoved = moved;
    settings.BgHV = hv;
    // 97 and 61 are prime, so except for the one-pixel tile the tiles don't fill the area evenly
    // and are cut at the right and bottom edges.
    QImage layout(97, 61, QImage::Format_RGB32);
    engine::renderBackgroundLayout(layout, picture, settings);
    const scene::TPlacement p = scene::placePicture(97, 61, w, h, {posX, posY, true, moved, hv});
    for (int y = 0; y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            const scene::TSource s = scene::tiledSource(p, w, h, x, y);
            // Checked before the colours, because QImage::pixel needs coordinates inside the
            // picture.
            QVERIFY(s.x >= 0 && s.x < w && s.y >= 0 && s.y < h);
            if (layout.pixel(x, y) != picture.pixel(s.x, s.y))
                QFAIL(qPrintable(QStringLiteral("(%1, %2) shows picture (%3, %4)? no")
                                     .arg(x)
                                     .arg(y)
                                     .arg(s.x)
                                     .arg(s.y)));
        }
    }
}

void TestSceneCore::stretchShowsThePixelUnderEachCentre_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addRow("same size") << QSize(20, 10) << QSize(20, 10);
    QTest::addRow("doubled") << QSize(20, 10) << QSize(40, 20);
    QTest::addRow("halved") << QSize(20, 10) << QSize(10, 5);
    QTest::addRow("shrunk, odd") << QSize(48, 36) << QSize(31, 23);
    QTest::addRow("stretched, odd") << QSize(48, 36) << QSize(75, 50);
    // The centre falls on the edge between two pixels: a tie.
    QTest::addRow("to one pixel") << QSize(98, 3) << QSize(1, 1);
    QTest::addRow("from one pixel") << QSize(1, 1) << QSize(7, 9);
    QTest::addRow("thin to wide") << QSize(3, 700) << QSize(700, 3);
    QTest::addRow("large") << QSize(1082, 17) << QSize(272, 541);
}

// The Linux engine stretches logos and masks with the core's rule, which the
// Windows engine's frames are compared against; every Qt version agrees.
void TestSceneCore::stretchShowsThePixelUnderEachCentre()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // Every pixel tells where it came from.
    QImage picture(from, QImage::Format_RGB32);
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xff, x >> 8, y & 0xff) | quint32(y >> 8) << 24);
    }
    const QImage shown = engine::stretched(picture, to);
    QCOMPARE(shown.size(), to);
    QCOMPARE(shown.format(), QImage::Format_RGB32);
    for (int y = 0; y < to.height(); ++y) {
        for (int x = 0; x < to.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const int sx = qRed(p) | qGreen(p) << 8;
            // Blue holds the low byte of the row; only one row of that byte
            // lies within a pixel of the centre.
            const int sy = qBlue(p);
            bool rowUnderTheCentre = false;
            for (int row = sy; row < from.height(); row += 256)
                rowUnderTheCentre |= centreLiesOver(y, row, from.height(), to.height());
            if (!centreLiesOver(x, sx, from.width(), to.width()) || !rowUnderTheCentre)
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) shows (%3, %4)").arg(x).arg(y).arg(sx).arg(sy)));
        }
    }
}

// Which source column each target column shows, worked out by hand: the
// one under the target pixel's centre, (2i + 1) * from / (2 * to); a centre
// on the edge between two columns shows the left one (where the scale maps
// the width exactly: "to one pixel" above may go either way).
void TestSceneCore::stretchPicksTheseColumns_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("columns");
    // Centres 0.21, 0.64, 1.07, 1.5 (an edge), 1.93, 2.36, 2.79.
    QTest::addRow("3 to 7") << 3 << QList<int>{0, 0, 1, 1, 1, 2, 2};
    // Centres 0.2, 0.6, 1.0 (an edge), 1.4, 1.8.
    QTest::addRow("2 to 5") << 2 << QList<int>{0, 0, 0, 1, 1};
    // Centres 1 and 3, both on edges.
    QTest::addRow("4 to 2") << 4 << QList<int>{0, 2};
    QTest::addRow("1 to 3") << 1 << QList<int>{0, 0, 0};
}

void TestSceneCore::stretchPicksTheseColumns()
{
    QFETCH(int, from);
    QFETCH(QList<int>, columns);
    QImage picture(from, 1, QImage::Format_RGB32);
    for (int x = 0; x < from; ++x)
        picture.setPixel(x, 0, qRgb(x, 0, 0));
    const QImage shown = engine::stretched(picture, QSize(int(columns.size()), 1));
    QList<int> picked;
    for (int x = 0; x < shown.width(); ++x)
        picked << qRed(shown.pixel(x, 0));
    QCOMPARE(picked, columns);
}

// Pictures with alpha keep it through the stretch.
void TestSceneCore::stretchKeepsAlpha()
{
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(10, 20, 30, 0));
    picture.setPixel(1, 0, qRgba(40, 50, 60, 200));
    const QImage shown = engine::stretched(picture, QSize(4, 2));
    QCOMPARE(shown.format(), QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y) {
        QCOMPARE(shown.pixel(0, y), picture.pixel(0, 0));
        QCOMPARE(shown.pixel(1, y), picture.pixel(0, 0));
        QCOMPARE(shown.pixel(2, y), picture.pixel(1, 0));
        QCOMPARE(shown.pixel(3, y), picture.pixel(1, 0));
    }
}

void TestSceneCore::scaledPlacement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("expected");
    const QSize hd(1920, 1080);
    const int fit = int(TPictureScale::Fit);
    const int fill = int(TPictureScale::Fill);
    QTest::addRow("photo larger, fit")
        << hd << QSize(4032, 3024) << fit << QRect(240, 0, 1440, 1080);
    QTest::addRow("photo larger, fill")
        << hd << QSize(4032, 3024) << fill << QRect(0, -180, 1920, 1440);
    QTest::addRow("smaller, fit") << hd << QSize(800, 600) << fit << QRect(240, 0, 1440, 1080);
    QTest::addRow("smaller, fill") << hd << QSize(800, 600) << fill << QRect(0, -180, 1920, 1440);
    QTest::addRow("portrait, fit") << hd << QSize(600, 800) << fit << QRect(555, 0, 810, 1080);
    QTest::addRow("portrait, fill") << hd << QSize(600, 800) << fill << QRect(0, -740, 1920, 2560);
    QTest::addRow("square, fit") << hd << QSize(500, 500) << fit << QRect(420, 0, 1080, 1080);
    QTest::addRow("square, fill") << hd << QSize(500, 500) << fill << QRect(0, -420, 1920, 1920);
    QTest::addRow("panorama, fit") << hd << QSize(4000, 1000) << fit << QRect(0, 300, 1920, 480);
    QTest::addRow("panorama, fill")
        << hd << QSize(4000, 1000) << fill << QRect(-1200, 0, 4320, 1080);
    QTest::addRow("screen's shape, fit")
        << hd << QSize(3840, 2160) << fit << QRect(0, 0, 1920, 1080);
    QTest::addRow("screen's shape, fill")
        << hd << QSize(1280, 720) << fill << QRect(0, 0, 1920, 1080);
    QTest::addRow("one pixel, fit") << hd << QSize(1, 1) << fit << QRect(420, 0, 1080, 1080);
    QTest::addRow("one pixel, fill") << hd << QSize(1, 1) << fill << QRect(0, -420, 1920, 1920);
    // The thin side keeps at least one pixel.
    QTest::addRow("one column, fit") << hd << QSize(1, 1000) << fit << QRect(959, 0, 1, 1080);
    QTest::addRow("one row, fit") << hd << QSize(5000, 1) << fit << QRect(0, 539, 1920, 1);
    QTest::addRow("one row, fill")
        << hd << QSize(5000, 1) << fill << QRect(-2699040, 0, 5400000, 1080);
    // 7 x 17 / 5 = 23.8 and 5 x 33 / 7 = 23.57 round to 24; the spare 9
    // and -7 pixels halve to 4 and -3 (toward zero).
    QTest::addRow("odd, fit") << QSize(33, 17) << QSize(7, 5) << fit << QRect(4, 0, 24, 17);
    QTest::addRow("odd, fill") << QSize(33, 17) << QSize(7, 5) << fill << QRect(0, -3, 33, 24);
    // 3 x 5 / 2 = 7.5 rounds up.
    QTest::addRow("half pixel, fill") << QSize(5, 5) << QSize(3, 2) << fill << QRect(-1, 0, 8, 5);
    QTest::addRow("half pixel, fit") << QSize(5, 5) << QSize(3, 2) << fit << QRect(0, 1, 5, 3);
    QTest::addRow("one-pixel screen, fit")
        << QSize(1, 1) << QSize(4032, 3024) << fit << QRect(0, 0, 1, 1);
    QTest::addRow("one-pixel screen, fill")
        << QSize(1, 1) << QSize(3024, 4032) << fill << QRect(0, 0, 1, 1);
    QTest::addRow("as placed") << hd << QSize(800, 600) << int(TPictureScale::AsPlaced) << QRect();
    QTest::addRow("empty picture") << hd << QSize(0, 600) << fit << QRect();
    QTest::addRow("empty screen") << QSize(1920, 0) << QSize(800, 600) << fill << QRect();
}

void TestSceneCore::scaledPlacement()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, picture);
    QFETCH(int, scale);
    QFETCH(QRect, expected);
    const scene::TScaledRect r = scene::scaledPlacement(
        screen.width(), screen.height(), picture.width(), picture.height(), TPictureScale(scale));
    QCOMPARE(r.isEmpty(), expected.isNull());
    if (expected.isNull())
        return;
    QCOMPARE(r.x, qint64(expected.x()));
    QCOMPARE(r.y, qint64(expected.y()));
    QCOMPARE(r.w, qint64(expected.width()));
    QCOMPARE(r.h, qint64(expected.height()));
}

void TestSceneCore::smoothScaling_data()
{
    QTest::addColumn<QList<quint32>>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<quint32>>("expected");
    // One row: place (i + 1/2) x from / to - 1/2, weights in 256ths.
    QTest::addRow("same size") << QList<quint32>{1, 2, 3} << 3 << QList<quint32>{1, 2, 3};
    // Places -0.25, 0.25, 0.75, 1.25: the edges repeat, 255 x 64 / 256 = 63.75.
    QTest::addRow("doubled") << QList<quint32>{0x00000000u, 0xffffffffu} << 4
                             << QList<quint32>{0x00000000u, 0x40404040u, 0xbfbfbfbfu, 0xffffffffu};
    // Places 0.5 and 2.5: halfway between neighbours, channel by channel.
    QTest::addRow("halved") << QList<quint32>{0xff000000u, 0xff644064u, 0xffc880c8u, 0xfffac0fau}
                            << 2 << QList<quint32>{0xff322032u, 0xffe1a0e1u};
    QTest::addRow("one pixel spread") << QList<quint32>{0x12345678u} << 3
                                      << QList<quint32>{0x12345678u, 0x12345678u, 0x12345678u};
}

void TestSceneCore::smoothScaling()
{
    QFETCH(QList<quint32>, from);
    QFETCH(int, to);
    QFETCH(QList<quint32>, expected);
    std::vector<uint32_t> source(from.begin(), from.end());
    std::vector<uint32_t> out(size_t(to), 0xdeadbeefu);
    scene::drawSmoothScaled(source.data(), int(source.size()), 1, source.size(), out.data(), to, 1,
                            size_t(to), 0, 0, to, 1);
    QCOMPARE(QList<quint32>(out.begin(), out.end()), expected);
}

// A picture of one colour stays that colour at any scale, up or down.
void TestSceneCore::smoothScalingKeepsAFlatPicture()
{
    const std::vector<uint32_t> source(size_t(7 * 5), 0xff123456u);
    for (const QSize to : {QSize(17, 11), QSize(3, 2), QSize(1, 1), QSize(7, 40)}) {
        std::vector<uint32_t> out(size_t(to.width() * to.height()), 0);
        scene::drawSmoothScaled(source.data(), 7, 5, 7, out.data(), to.width(), to.height(),
                                size_t(to.width()), 0, 0, to.width(), to.height());
        for (uint32_t p : out)
            QCOMPARE(p, 0xff123456u);
    }
}

// A picture overhanging the target draws only the part on it; the rest of
// the target is left as it was.
void TestSceneCore::smoothScalingDrawsOnlyTheScreensPart()
{
    // Columns of 0, 10, 20, ... scaled 1 : 1 at x = -2 on a 4 x 3 target,
    // one row down: the target shows columns 2 to 5 from its second row.
    std::vector<uint32_t> source;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 8; ++x)
            source.push_back(uint32_t(x * 10));
    }
    std::vector<uint32_t> out(12, 7u);
    scene::drawSmoothScaled(source.data(), 8, 2, 8, out.data(), 4, 3, 4, -2, 1, 8, 2);
    QCOMPARE(QList<quint32>(out.begin(), out.end()),
             (QList<quint32>{7, 7, 7, 7, 20, 30, 40, 50, 20, 30, 40, 50}));
    // Wholly off the target: nothing drawn.
    std::vector<uint32_t> untouched(12, 7u);
    scene::drawSmoothScaled(source.data(), 8, 2, 8, untouched.data(), 4, 3, 4, 4, 0, 8, 2);
    scene::drawSmoothScaled(source.data(), 8, 2, 8, untouched.data(), 4, 3, 4, -8, 0, 8, 2);
    QCOMPARE(QList<quint32>(untouched.begin(), untouched.end()), QList<quint32>(12, 7u));
}

void TestSceneCore::scaledLayout_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QRect>("picture");
    // A 10 x 10 picture on 40 x 20: fitted 20 x 20 in the middle, or filled
    // to 40 x 40 with 10 rows cut above and below; offset and tiles count
    // for nothing once it is scaled.
    QTest::addRow("fit") << int(TPictureScale::Fit) << false << QRect(10, 0, 20, 20);
    QTest::addRow("fit over tiles") << int(TPictureScale::Fit) << true << QRect(10, 0, 20, 20);
    QTest::addRow("fill") << int(TPictureScale::Fill) << false << QRect(0, 0, 40, 20);
    QTest::addRow("fill over tiles") << int(TPictureScale::Fill) << true << QRect(0, 0, 40, 20);
}

void TestSceneCore::scaledLayout()
{
    QFETCH(int, scale);
    QFETCH(bool, tiled);
    QFETCH(QRect, picture);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    BgPicture settings;
    settings.BgScale = TPictureScale(scale);
    settings.BgPosX = 7;
    settings.BgPosY = -3;
    settings.BgTiled = tiled;
    QImage layout(40, 20, QImage::Format_RGB32);
    layout.fill(Qt::white);
    engine::renderBackgroundLayout(layout, red, settings);
    for (int y = 0; y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            const QRgb expected = picture.contains(x, y) ? qRgb(200, 0, 0) : qRgb(0, 0, 0);
            if (layout.pixel(x, y) != expected)
                QFAIL(qPrintable(
                    QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(layout.pixel(x, y), 8, 16)));
        }
    }
}

void TestSceneCore::bitFieldComponent_data()
{
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("value");
    QTest::addRow("8-bit alpha, half") << 0xff000000u << 0x80123456u << 24 << 8 << 128;
    QTest::addRow("8-bit red, full") << 0x00ff0000u << 0x00ff0000u << 16 << 8 << 255;
    QTest::addRow("4-bit, 8 of 15") << 0xf000u << 0x8abcu << 12 << 4 << 136;
    QTest::addRow("6-bit green, 32 of 63") << 0x07e0u << 0x0400u << 5 << 6 << 130;
    QTest::addRow("1-bit, set") << 0x8000u << 0x8000u << 15 << 1 << 255;
    QTest::addRow("1-bit, clear") << 0x8000u << 0x7fffu << 15 << 1 << 0;
    QTest::addRow("10-bit, 512 of 1023") << 0x3ffu << 0xfffffe00u << 0 << 10 << 128;
    QTest::addRow("32-bit, half") << 0xffffffffu << 0x80000000u << 0 << 32 << 128;
    QTest::addRow("empty mask") << 0u << 0xffffffffu << 0 << 0 << 0;
    // Only the lowest run counts as the field's width; the rest still masks.
    QTest::addRow("mask with a gap") << 0x5u << 0x5u << 0 << 1 << 1275;
}

void TestSceneCore::bitFieldComponent()
{
    QFETCH(quint32, mask);
    QFETCH(quint32, pixel);
    QFETCH(int, shift);
    QFETCH(int, bits);
    QFETCH(int, value);
    const scene::TMaskField field = scene::maskField(mask);
    QCOMPARE(field.mask, mask);
    QCOMPARE(field.shift, shift);
    QCOMPARE(field.bits, bits);
    QCOMPARE(scene::component(pixel, field), value);
}

void TestSceneCore::storedBitMasks_data()
{
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<quint32>("alpha");
    // The 40-byte header's masks follow it; what follows them is the pixels.
    QTest::addRow("info header and three masks") << 40 << 0u;
    QTest::addRow("52 bytes") << 52 << 0u;
    QTest::addRow("56 bytes") << 56 << 0xff000000u;
    QTest::addRow("V4") << 108 << 0xff000000u;
    QTest::addRow("V5") << 124 << 0xff000000u;
}

void TestSceneCore::storedBitMasks()
{
    QFETCH(int, headerSize);
    QFETCH(quint32, alpha);
    QByteArray info(124, '\x55');
    qToLittleEndian<quint32>(quint32(headerSize), info.data());
    qToLittleEndian<quint32>(0x00ff0000u, info.data() + 40);
    qToLittleEndian<quint32>(0x0000ff00u, info.data() + 44);
    qToLittleEndian<quint32>(0x000000ffu, info.data() + 48);
    qToLittleEndian<quint32>(0xff000000u, info.data() + 52);
    const scene::TBitMasks masks = scene::storedBitMasks(
        reinterpret_cast<const unsigned char*>(info.constData()), quint32(headerSize));
    QCOMPARE(masks.red, 0x00ff0000u);
    QCOMPARE(masks.green, 0x0000ff00u);
    QCOMPARE(masks.blue, 0x000000ffu);
    QCOMPARE(masks.alpha, alpha);
}

// Every colour at every alpha as Qt premultiplies it for the Linux engine.
void TestSceneCore::premultipliedAsQt()
{
    QImage picture(256, 256, QImage::Format_ARGB32);
    for (int a = 0; a < 256; ++a) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(a));
        for (int c = 0; c < 256; ++c)
            row[c] = qRgba(c, 255 - c, (c * 7) % 256, a);
    }
    const QImage qt = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            const uint32_t ours = scene::premultiplied(picture.pixel(c, a));
            const QRgb theirs = reinterpret_cast<const QRgb*>(qt.constScanLine(a))[c];
            if (ours != theirs)
                QFAIL(qPrintable(QStringLiteral("#%1: %2, Qt %3")
                                     .arg(picture.pixel(c, a), 8, 16, QLatin1Char('0'))
                                     .arg(ours, 8, 16, QLatin1Char('0'))
                                     .arg(theirs, 8, 16, QLatin1Char('0'))));
        }
    }
    QCOMPARE(scene::premultiplied(0x80ff4020u), 0x80802010u);
}

void TestSceneCore::visibleAlpha_data()
{
    QTest::addColumn<QList<int>>("alphas");
    QTest::addColumn<bool>("visible");
    // Two rows of three pixels, the third of each row outside the picture.
    QTest::addRow("opaque everywhere") << QList<int>{255, 255, 0, 255, 255, 0} << false;
    QTest::addRow("clear everywhere") << QList<int>{0, 0, 255, 0, 0, 128} << false;
    QTest::addRow("clear and opaque") << QList<int>{0, 255, 0, 255, 255, 0} << true;
    QTest::addRow("one pixel not quite opaque") << QList<int>{255, 255, 0, 255, 254, 0} << true;
    QTest::addRow("one pixel not quite clear") << QList<int>{0, 0, 0, 1, 0, 0} << true;
}

void TestSceneCore::visibleAlpha()
{
    QFETCH(QList<int>, alphas);
    QFETCH(bool, visible);
    std::vector<uint32_t> pixels;
    for (int a : alphas)
        pixels.push_back(uint32_t(a) << 24 | 0x336699u);
    QCOMPARE(scene::hasVisibleAlpha(pixels.data(), 2, 2, 3), visible);
}

void TestSceneCore::fadeBlend_data()
{
    QTest::addColumn<bool>("black");
    QTest::addColumn<uint>("under");
    QTest::addColumn<uint>("in");
    QTest::addColumn<uint>("alpha");
    QTest::addColumn<uint>("blended");
    QTest::addRow("half way") << false << 0x00102030u << 0x00f0e0d0u << 128u << 0xff808080u;
    QTest::addRow("not started") << false << 0x00123456u << 0x00abcdefu << 0u << 0xff123456u;
    QTest::addRow("done") << false << 0x00123456u << 0x00abcdefu << 256u << 0xffabcdefu;
    QTest::addRow("from black") << true << 0u << 0x00ffffffu << 64u << 0xff3f3f3fu;
    // Each channel rounds down on its own.
    QTest::addRow("rounded down") << false << 0x000000ffu << 0x00ff0000u << 129u << 0xff80007eu;
    QTest::addRow("a step before the end")
        << false << 0x00ffffffu << 0x00000000u << 255u << 0xff000000u;
    // The pictures' alpha bytes take no part; the blend is opaque.
    QTest::addRow("alpha bytes") << false << 0x80102030u << 0x40f0e0d0u << 128u << 0xff808080u;
}

// Every column between the first and last, in the four-pixel steps and in
// the tail after them, blends the same; the others stay as they were.
void TestSceneCore::fadeBlend()
{
    QFETCH(bool, black);
    QFETCH(uint, under);
    QFETCH(uint, in);
    QFETCH(uint, alpha);
    QFETCH(uint, blended);
    constexpr int kWidth = 15;
    constexpr uint32_t kUntouched = 0x5a5a5a5au;
    const std::vector<uint32_t> below(kWidth, under);
    const std::vector<uint32_t> over(kWidth, in);
    std::vector<uint32_t> out(kWidth, kUntouched);
    scene::blendRow(out.data(), over.data(), black ? nullptr : below.data(), 1, kWidth - 1, alpha);
    for (int x = 0; x < kWidth; ++x) {
        const uint32_t want = x == 0 || x == kWidth - 1 ? kUntouched : blended;
        QVERIFY2(out[size_t(x)] == want,
                 qPrintable(QStringLiteral("column %1: %2, not %3")
                                .arg(x)
                                .arg(out[size_t(x)], 8, 16, QLatin1Char('0'))
                                .arg(want, 8, 16, QLatin1Char('0'))));
    }
}

// QImage works without a GUI application, so these tests run with a core application and need no
// display.
QTEST_GUILESS_MAIN(TestSceneCore)
#include "tst_scenecore.moc"
