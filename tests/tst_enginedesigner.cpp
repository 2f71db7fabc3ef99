// From the designer to a running screensaver: "Save as .scr" on the
// Distribute page writes a container around the engine template that the
// designer put into the system directory, and that file runs as it is.

#include "app/configform.h"
#include "distribute/distributepage.h"
#include "platform/bundledfiles.h"
#include "platform/systemdir.h"
#include "tests/enginefixture.h"
#include "tests/scripteddialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

class TestEngineDesigner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedScreensaverRuns();
};

void TestEngineDesigner::savedScreensaverRuns()
{
    TestEnvironment env;
    const QString systemTemplate = systemFilePath(QStringLiteral("entlm.dll"));
    if (templateForContainers(env) == engineTemplatePath()) {
        // What the designer does at start-up: the bundled template, kept
        // executable, in the system directory.
        QVERIFY(installBundledFiles({QStringLiteral("entlm.dll")})
                    .contains(QStringLiteral("entlm.dll")));
    } else {
        QVERIFY(QFile::copy(templateForContainers(env), systemTemplate));
    }
    QVERIFY(QFileInfo(systemTemplate).isExecutable());

    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.prepareDesignList();
    dialogs->queueFile(writeBmp(env.file(QStringLiteral("config.bmp")), 279, 63, 24,
                                [](int, int) { return QColor(0, 0, 255); }));
    test::child<QPushButton>(form.distributePage(), "ConfigBitmapLoad")->click();
    test::child<QLineEdit>(form.distributePage(), "TextUnderBitmap")
        ->setText(QStringLiteral("By Ana"));
    test::child<QLineEdit>(form.distributePage(), "TextRow1")->setText(QStringLiteral("a=b"));
    test::child<QLineEdit>(form.distributePage(), "TextRow2")->setText(QStringLiteral("second"));
    test::child<QLineEdit>(form.distributePage(), "TextRow3")->setText(QString());
    test::child<QLineEdit>(form.distributePage(), "TextRow4")->setText(QStringLiteral("fourth"));
    // A logo, still at the centre.
    TDesignModel& m = form.model();
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = writeBmp(env.file(QStringLiteral("logo.bmp")), 20, 20, 24,
                           [](int, int) { return QColor(255, 0, 0); });
    m.ImageWidth = 20;
    m.ImageHeight = 20;
    m.Effect = LogoEffect::None;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    dialogs->clear();
    dialogs->queueFile(scr);
    test::child<QPushButton>(form.distributePage(), "SaveScrBtn")->click();
    QVERIFY2(dialogs->messageTexts().isEmpty(), qPrintable(dialogs->messageTexts().join('|')));
    QVERIFY(QFileInfo(scr).isExecutable());

    const EngineResult config =
        runEngine(scr, {QStringLiteral("/c"), QStringLiteral("--print-config")});
    QCOMPARE(config.exitCode, 0);
    QCOMPARE(QString::fromLocal8Bit(config.out), QStringLiteral("By Ana\na=b\nsecond\n\nfourth\n"));
    // The logo at the centre (22, 14) of a 64 x 48 screen, black around it.
    const QImage frame = snapshot(env, scr, 1000, QSize(64, 48));
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.pixel(22, 14), qRgb(255, 0, 0));
    QCOMPARE(frame.pixel(41, 33), qRgb(255, 0, 0));
    QCOMPARE(frame.pixel(21, 14), qRgb(0, 0, 0));
    QCOMPARE(frame.pixel(42, 33), qRgb(0, 0, 0));
}

QTEST_MAIN(TestEngineDesigner)
#include "tst_enginedesigner.moc"
