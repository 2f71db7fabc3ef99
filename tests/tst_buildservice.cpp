// The build service without a window: what it refuses, what it reports and
// what it writes.
#include "design/designlistwriter.h"
#include "distribute/buildservice.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace tlm;

class TestBuildService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesBeforeBuilding_data();
    void refusesBeforeBuilding();
    void plainScreensaverHoldsTemplateAndDesign();
    void failureIsAValueAndKeepsTheTarget();
    void targetReplacedOnlyWhenAllowed_data();
    void targetReplacedOnlyWhenAllowed();
    void zipReportsItsSteps();
    void bmpDesignBuildsAsBefore();
};

// The enums travel as int and are cast back in the test, so they need no metatype of their own.
void TestBuildService::refusesBeforeBuilding_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("bitmap");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    const QString choose = QStringLiteral("Please choose a 'Config' bitmap !!");
    QTest::addRow("scr without bitmap") << int(PackageKind::Screensaver) << false << QString()
                                        << int(BuildError::NoConfigBitmap) << choose;
    QTest::addRow("zip without bitmap")
        << int(PackageKind::Zip) << false << QString() << int(BuildError::NoConfigBitmap) << choose;
    // The bitmap is supplied here, so the name is what remains to be refused.
    QTest::addRow("setup with a path")
        << int(PackageKind::Setup) << true << QStringLiteral("a/b") << int(BuildError::BadName)
        << QStringLiteral("The screensaver name \"a/b\" contains a path separator; it must be a "
                          "plain file name");
    // ".." holds no separator, so it passes the rule of the row above and needs one of its own,
    // with its own message.
    QTest::addRow("setup named ..")
        << int(PackageKind::Setup) << true << QStringLiteral("..") << int(BuildError::BadName)
        << QStringLiteral("The screensaver name \"..\" cannot be a file "
                          "name");
}

void TestBuildService::refusesBeforeBuilding()
{
    QFETCH(int, kind);
    QFETCH(bool, bitmap);
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(QString, message);
    test::TestEnvironment env;
    TDesignModel model;
    if (bitmap)
        model.ConfigBitmapFile = test::writeBmp(env.file(QStringLiteral("config.bmp")), 279, 63);
    BuildRequest request;
    request.kind = PackageKind(kind);
    request.target = env.file(QStringLiteral("out"));
    request.setupName = name;
    TDesignList list;
    writeDesignList(model, list);
    TBuildService service;
    const BuildResult result = service.build(model, list, request);
    QCOMPARE(int(result.error), error);
    QCOMPARE(result.message, message);
    QVERIFY(!result.written);
    QVERIFY(!QFileInfo::exists(request.target));
}

void TestBuildService::plainScreensaverHoldsTemplateAndDesign()
{
    test::TestEnvironment env;
    const QByteArray engine(1000, 'e');
    QVERIFY(test::writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine));
    TDesignModel model;
    TDesignList list;
    writeDesignList(model, list);
    BuildRequest request;
    request.target = env.file(QStringLiteral("Plain.scr"));
    request.personalised = false;
    TBuildService service;
    const BuildResult result = service.build(model, list, request);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(result.written);
    // Without pictures or sounds the payload ends where it starts, at 550000;
    // the design list, of the start design, lies at 542000.
    QCOMPARE(result.payloadEnd, qint64(550000));
    const QByteArray built = test::readFile(request.target);
    QCOMPARE(built.left(engine.size()), engine);
    QCOMPARE(built.mid(542000, test::kStartDesign.size()), test::kStartDesign);
}

void TestBuildService::failureIsAValueAndKeepsTheTarget()
{
    test::TestEnvironment env;
    // No engine template in the system directory.
    QFile::remove(systemFilePath(QStringLiteral("entlm.dll")));
    const QString target = env.file(QStringLiteral("kept.scr"));
    QVERIFY(test::writeFile(target, "older"));
    TDesignModel model;
    TDesignList list;
    writeDesignList(model, list);
    BuildRequest request;
    request.target = target;
    request.personalised = false;
    TBuildService service;
    const BuildResult result = service.build(model, list, request);
    QCOMPARE(result.error, BuildError::Failed);
    QVERIFY2(result.message.contains(QStringLiteral("entlm.dll")), qPrintable(result.message));
    QVERIFY(!result.written);
    QCOMPARE(test::readFile(target), QByteArray("older"));
}

void TestBuildService::targetReplacedOnlyWhenAllowed_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addRow("allowed") << true;
    QTest::addRow("given up") << false;
}

void TestBuildService::targetReplacedOnlyWhenAllowed()
{
    QFETCH(bool, allowed);
    test::TestEnvironment env;
    const QByteArray engine(1000, 'e');
    QVERIFY(test::writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine));
    const QString target = env.file(QStringLiteral("out/Saver.scr"));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    QVERIFY(test::writeFile(target, "older"));
    TDesignModel model;
    TDesignList list;
    writeDesignList(model, list);
    BuildRequest request;
    request.target = target;
    request.personalised = false;
    int asked = 0;
    request.mayReplaceTarget = [&] {
        ++asked;
        // Asked before the target changes.
        return test::readFile(target) == "older" && allowed;
    };
    TBuildService service;
    const BuildResult result = service.build(model, list, request);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(asked, 1);
    QCOMPARE(result.written, allowed);
    if (allowed)
        QCOMPARE(test::readFile(target).left(engine.size()), engine);
    else
        QCOMPARE(test::readFile(target), QByteArray("older"));
    // Nothing is left beside the target either way.
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Saver.scr")});
}

void TestBuildService::zipReportsItsSteps()
{
    test::TestEnvironment env;
    QVERIFY(test::writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e')));
    TDesignModel model;
    model.ConfigBitmapFile = test::writeBmp(env.file(QStringLiteral("config.bmp")), 279, 63);
    TDesignList list;
    writeDesignList(model, list);
    BuildRequest request;
    request.kind = PackageKind::Zip;
    request.target = env.file(QStringLiteral("Saver.zip"));
    request.texts = {QStringLiteral("one")};
    TBuildService service;
    int updates = 0;
    int ended = 0;
    int steps = -1;
    service.onArchiveStarted = [&steps](int n) { steps = n; };
    service.onArchiveStep = [&updates, &ended] { updates += ended == 0; };
    service.onArchiveEnded = [&ended] { ++ended; };
    const BuildResult result = service.build(model, list, request);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QVERIFY(result.written);
    // The container ends with the config bitmap (279 x 63 at 24 bits: rows
    // of 840 bytes, 52974 bytes with its header) at 550000: 602974 bytes,
    // 18 whole steps of 32 KiB.
    QCOMPARE(result.payloadEnd, qint64(602974));
    QCOMPARE(steps, 18);
    // One step per 32 KiB of the container, all before the end.
    QCOMPARE(updates, steps);
    QCOMPARE(ended, 1);
    const QList<test::ZipEntryRead> entries = test::zipEntries(test::readFile(request.target));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("Saver.scr"));
    QCOMPARE(entries[0].bytes.size(), 602974);
}

// A design of BMP pictures of every depth, a mask and a sound, named by
// relative paths so that the design block is the same in every run: its
// container must stay the bytes the writer made before pictures of other
// kinds were accepted (recorded as their SHA-256).
void TestBuildService::bmpDesignBuildsAsBefore()
{
    test::TestEnvironment env;
    QVERIFY(test::writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e')));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(env.path()));
    auto pattern = [](int x, int y) {
        return QColor((x * 37) % 256, (y * 59) % 256, (x ^ y) % 256);
    };
    TDesignModel model;
    model.ConfigBitmapFile = test::writeBmp(QStringLiteral("config.bmp"), 279, 63, 24, pattern);
    model.NoneScr = false;
    model.ImageScr = true;
    model.ImageFile = test::writeBmp(QStringLiteral("logo.bmp"), 40, 30, 8, pattern);
    model.ImageWidth = 40;
    model.ImageHeight = 30;
    model.LogoLoaded = true;
    model.MaskLoaded = true;
    model.MaskFile = test::writeBmp(QStringLiteral("mask.bmp"), 40, 30, 1,
                                    [](int x, int) { return x < 20 ? Qt::black : Qt::white; });
    model.BgEnabled = true;
    model.BgImgCount = 3;
    const int depths[] = {24, 32, 4};
    for (int i = 0; i < 3; ++i) {
        model.Bg[size_t(i)].BgFileName =
            test::writeBmp(QStringLiteral("bg%1.bmp").arg(i), 64 + i, 48 - i, depths[i], pattern);
        model.Bg[size_t(i)].BgImgSpeed = 10;
        model.Bg[size_t(i)].BgImgTrnTime = 1000;
    }
    model.AudioEnabled = true;
    model.AudioNo = 1;
    model.Audio[0].AudioFile = test::writeWav(QStringLiteral("tone.wav"), 40);
    TDesignList list;
    writeDesignList(model, list);
    BuildRequest request;
    request.target = env.file(QStringLiteral("Saver.scr"));
    request.texts = {QStringLiteral("Made by Ana"), QStringLiteral("row 1")};
    TBuildService service;
    int conversions = 0;
    service.onConversion = [&conversions](const QString&, int) {
        ++conversions;
        return true;
    };
    const BuildResult result = service.build(model, list, request);
    QDir::setCurrent(before);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(conversions, 0);
    const QByteArray sha =
        QCryptographicHash::hash(test::readFile(request.target), QCryptographicHash::Sha256)
            .toHex();
    QCOMPARE(sha, QByteArray("024b91e760332e47054033d98b35222722a17138579cf25c303cd37ddad65992"));
}

// Creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestBuildService)
#include "tst_buildservice.moc"
