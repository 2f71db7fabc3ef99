// "/c" reads what its dialog shows (the texts and the "Config" bitmap) and
// nothing else: the pictures the screen would show stay undecoded.

#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginerun.h"
#include "engine/picturecache.h"
#include "tests/enginefixture.h"

#include <QtEndian>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

// Builds one screensaver container per data row, zeroes the width of one picture in a copy of its
// bytes, and opens that copy three ways. The dialog loader, the full design loader and the engine
// program run with "/c" each get the same damaged file. The dialog loader and the program must
// agree, while the full loader succeeds only on the undamaged row.
class TestEngineConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsOnlyTheDialogsPart_data();
    void readsOnlyTheDialogsPart();
};

// The middle row tells the two loaders apart: with a damaged background the dialog still opens,
// but the full load fails.
void TestEngineConfig::readsOnlyTheDialogsPart_data()
{
    QTest::addColumn<bool>("damageBackground");
    QTest::addColumn<bool>("damageConfigBitmap");
    QTest::addColumn<bool>("configOpens");
    QTest::addRow("sound container") << false << false << true;
    QTest::addRow("background not a BMP") << true << false << true;
    QTest::addRow("Config bitmap not a BMP") << false << true << false;
}

void TestEngineConfig::readsOnlyTheDialogsPart()
{
    QFETCH(bool, damageBackground);
    QFETCH(bool, damageConfigBitmap);
    QFETCH(bool, configOpens);
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = writeBmp(env.file(QStringLiteral("bg.bmp")), 40, 30, 24,
                                  [](int, int) { return QColor(Qt::green); });
    m.Bg[0].BgImgSpeed = 10;
    m.Bg[0].BgImgTrnTime = 1000;
    // The colour changes at x = 9, so the later probes at x = 3 and x = 20 fall on either side and
    // would notice a mirrored or blank picture.
    const QString config = writeBmp(env.file(QStringLiteral("config.bmp")), 27, 9, 24,
                                    [](int x, int) { return x < 9 ? Qt::blue : Qt::white; });
    // Only the first and last texts are filled, so an empty row dropped in between would move the
    // last one and fail the check on it.
    const std::array<QString, 5> texts{QStringLiteral("Made by Ana"), QString(), QString(),
                                       QString(), QStringLiteral("last row")};
    const QString good = env.file(QStringLiteral("Good.scr"));
    QByteArray bytes = buildScr(env, m, good, config, texts);
    {
        // Opened only to learn where the pictures lie. Entry offsets count from the start of the
        // file, so they index the byte array directly; adding 18 skips the 14-byte BMP file header
        // and the 4-byte info header size to reach the width.
        TContainer container;
        QVERIFY2(container.open(good), qPrintable(container.errorMessage()));
        // An info header that claims a width of zero.
        if (damageBackground)
            qToLittleEndian<qint32>(0, bytes.data() + container.backgrounds().front().offset + 18);
        if (damageConfigBitmap)
            qToLittleEndian<qint32>(0, bytes.data() + container.configBitmap().offset + 18);
    }
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    QVERIFY(writeFile(scr, bytes));
    TContainer container;
    // Opening must succeed even for damaged pictures, so that a refusal can only come from the
    // loaders below.
    QVERIFY2(container.open(scr), qPrintable(container.errorMessage()));

    TEngineDesign design;
    QString error;
    QCOMPARE(configDesign(container, &design, &error), configOpens);
    if (configOpens) {
        QVERIFY(design.wizard);
        QCOMPARE(configTexts(design).front(), texts.front());
        QCOMPARE(configTexts(design).back(), texts.back());
        QCOMPARE(design.configBitmap.size(), QSize(27, 9));
        QCOMPARE(design.configBitmap.pixel(3, 3), QColor(Qt::blue).rgb());
        QCOMPARE(design.configBitmap.pixel(20, 3), QColor(Qt::white).rgb());
        // No picture of the screen is decoded for the dialog.
        QVERIFY(!design.backgrounds || design.backgrounds->count() == 0);
        QVERIFY(design.logo.isEmpty());
    } else {
        // The message must name the bitmap, or a failure for another reason would pass.
        QVERIFY2(error.contains(QStringLiteral("Config bitmap")), qPrintable(error));
    }
    // The screen itself still needs every picture whole.
    TEngineDesign full;
    // A fresh design and error string keep results of the dialog load out of this check.
    QString fullError;
    QCOMPARE(loadEngineDesign(container, &full, &fullError),
             !damageBackground && !damageConfigBitmap);

    // And the program's "/c" says the same.
    const EngineResult r = runEngine(engineTemplatePath(),
                                     {scr, QStringLiteral("/c"), QStringLiteral("--print-config")});
    QCOMPARE(r.exitCode, configOpens ? 0 : 1);
    if (configOpens)
        QVERIFY2(r.out.startsWith("Made by Ana\n"), r.out.constData());
}

QTEST_GUILESS_MAIN(TestEngineConfig)
#include "tst_engineconfig.moc"
