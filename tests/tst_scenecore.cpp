// The Qt-free screen core that the Windows engine compiles, checked here
// against the Linux engine's Qt readers and drawing: the design block and
// its integers, the container index and its refusals, picture layouts.

#include "design/designlist.h"
#include "engine/containerreader.h"
#include "engine/enginescene.h"
#include "engine/stretch.h"
#include "formats/containerlayout.h"
#include "formats/setuplayout.h"
#include "platform/errors.h"
#include "scenecore/containerindex.h"
#include "scenecore/designblock.h"
#include "scenecore/placement.h"
#include "scenecore/scaling.h"
#include "tests/enginefixture.h"

#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// The container bytes as the plain reader sees them.
class TBytes : public scene::TByteSource {
public:
    explicit TBytes(const QByteArray& b)
        : m_b(b)
    {
    }
    long long size() const override { return m_b.size(); }
    bool read(long long offset, long long length, std::string* out) const override
    {
        if (offset < 0 || length < 0 || offset > m_b.size() || length > m_b.size() - offset)
            return false;
        out->assign(m_b.constData() + offset, size_t(length));
        return true;
    }

private:
    const QByteArray& m_b;
};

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
    void tiledSourceMatchesLayout_data();
    void tiledSourceMatchesLayout();
    void stretchShowsThePixelUnderEachCentre_data();
    void stretchShowsThePixelUnderEachCentre();
    void stretchKeepsAlpha();
};

void TestSceneCore::keyListMatchesDesignList_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QStringList>("keys");
    const QStringList keys{"NoneScr", "noneSCR", "Text1", "Empty", "Missing", "a", "B"};
    QTest::addRow("CR LF") << QByteArray("NoneScr=true\r\nText1=x=y\r\nEmpty=\r\n") << keys;
    QTest::addRow("first match wins, any case")
        << QByteArray("nonescr=first\nNONESCR=second\n") << keys;
    QTest::addRow("lone CR, lone LF, mixed") << QByteArray("a=1\rB=2\nText1=3\r\n\r\n") << keys;
    QTest::addRow("zero ends the text") << QByteArray("a=1\nB=2\0\nText1=3", 16) << keys;
    QTest::addRow("line without =") << QByteArray("NoneScr\nNoneScr=later\n") << keys;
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
    QCOMPARE(int(actual.lines().size()), expected.count());
    for (const QString& key : keys) {
        const QByteArray k = key.toLatin1();
        QCOMPARE(actual.has(k.constData()), expected.hasKey(key));
        QCOMPARE(QString::fromLatin1(actual.value(k.constData()).c_str()), expected.value(key));
    }
}

void TestSceneCore::integersAsTheDesignList_data()
{
    QTest::addColumn<QString>("text");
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
    QTest::addRow("brick rows, odd width") << 13 << 7 << -11 << 4 << true << true;
    QTest::addRow("brick columns, odd height") << 12 << 9 << 3 << -20 << true << false;
    QTest::addRow("far offsets") << 10 << 10 << 2000000000 << -2000000000 << true << true;
    QTest::addRow("one pixel") << 1 << 1 << 3 << 3 << true << false;
}

void TestSceneCore::tiledSourceMatchesLayout()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, posX);
    QFETCH(int, posY);
    QFETCH(bool, moved);
    QFETCH(bool, hv);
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
    QImage layout(97, 61, QImage::Format_RGB32);
    engine::renderBackgroundLayout(layout, picture, settings);
    const scene::TPlacement p = scene::placePicture(97, 61, w, h, {posX, posY, true, moved, hv});
    for (int y = 0; y < layout.height(); ++y) {
        for (int x = 0; x < layout.width(); ++x) {
            const scene::TSource s = scene::tiledSource(p, w, h, x, y);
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
    const scene::TNearestScale columns(from.width(), to.width());
    const scene::TNearestScale rows(from.height(), to.height());
    for (int y = 0; y < to.height(); ++y) {
        for (int x = 0; x < to.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            const int sx = qRed(p) | qGreen(p) << 8;
            const int sy = qBlue(p);
            const bool asTheCore = columns.at(x) == sx && (rows.at(y) & 0xff) == sy;
            const bool underTheCentre = centreLiesOver(x, sx, from.width(), to.width()) &&
                                        centreLiesOver(y, rows.at(y), from.height(), to.height());
            if (!asTheCore || !underTheCentre)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) shows (%3, %4), the core (%5, %6)")
                                     .arg(x)
                                     .arg(y)
                                     .arg(sx)
                                     .arg(sy)
                                     .arg(columns.at(x))
                                     .arg(rows.at(y))));
        }
    }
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

QTEST_GUILESS_MAIN(TestSceneCore)
#include "tst_scenecore.moc"
