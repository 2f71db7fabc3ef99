// The Distribute page's conveniences: the line of what the saver will show,
// the question before a build that leaves out a loaded logo or clip (a note
// on the command line), the "Config" bitmap and texts kept between runs, the
// status line naming what a build wrote, and the setup program's name per
// target system. Driven through the real window.
#include "app/configform.h"
#include "design/designsummary.h"
#include "distribute/distributepage.h"
#include "distribute/nameform.h"
#include "distribute/savepreview.h"
#include "distribute/scratchfolder.h"
#include "editor/audiopage.h"
#include "editor/backgroundpage.h"
#include "editor/effectspage.h"
#include "editor/imagepage.h"
#include "platform/systemdir.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

QString summaryShown(TConfigForm& form)
{
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.distributePage());
    auto* line = form.distributePage()->findChild<QLabel*>(QStringLiteral("DesignSummary"));
    return line ? line->text() : QStringLiteral("(no summary line)");
}

struct Bench {
    std::unique_ptr<TestEnvironment> env = std::make_unique<TestEnvironment>();
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<TConfigForm> form;

    Bench()
    {
        writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(4096, 'E'));
        form = std::make_unique<TConfigForm>();
        form->show();
        form->prepareDesignList();
    }
    TDistributePage& page() { return *form->distributePage(); }
    void loadConfigBitmap()
    {
        dialogs->queueFile(writeBmp(env->file(QStringLiteral("config.bmp")), 279, 63));
        test::child<QPushButton>(&page(), "ConfigBitmapLoad")->click();
    }
    void loadLogo()
    {
        dialogs->queueFile(writeBmp(env->file(QStringLiteral("logo.bmp")), 40, 30));
        test::child<QPushButton>(form->imagePage(), "ImageLoadBtn")->click();
    }
    void addBackground(const QString& name, int transition)
    {
        dialogs->queueFile(writeBmp(env->file(name), 16, 12));
        test::child<QPushButton>(form->backgroundPage(), "BtnSelectBgImg")->click();
        // Chosen as a user chooses it, so that the page's handler runs.
        QComboBox* box = test::child<QComboBox>(form->backgroundPage(), "TransitionBox");
        box->setCurrentIndex(transition);
        Q_EMIT box->activated(transition);
    }
};

} // namespace

class TestDistributePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summaryOfADesign_data();
    void summaryOfADesign();
    void summaryFollowsThePages();
    void buildLeavingOutALoadedLogoAsksOnce_data();
    void buildLeavingOutALoadedLogoAsksOnce();
    void buildShowingAllItHoldsAsksNothing();
    void commandLineNotesWhatIsLeftOut();
    void configMenuIsKeptBetweenRuns();
    void configBitmapGoneSinceIsLeftOut();
    void statusLineNamesTheFileWritten();
    void statusLineGivesTheCauseOfAFailure();
    void setupNameFollowsTheTarget_data();
    void setupNameFollowsTheTarget();
    void linuxSetupFileName_data();
    void linuxSetupFileName();
    void previewPlaysInAScreenSizedWindowUntilAKey();
};

void TestDistributePage::summaryOfADesign_data()
{
    QTest::addColumn<int>("backgrounds");
    QTest::addColumn<QList<int>>("transitions");
    QTest::addColumn<int>("type"); // ScreensaverType
    QTest::addColumn<int>("effect");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<bool>("clip");
    QTest::addColumn<int>("sounds");
    QTest::addColumn<QString>("expected");
    QTest::addRow("start design") << 0 << QList<int>{} << int(ScreensaverType::None) << 0 << false
                                  << false << 0
                                  << "no backgrounds · no logo · no video · no sounds";
    QTest::addRow("floating logo")
        << 2 << QList<int>{9, 9} << int(ScreensaverType::Image) << int(LogoEffect::Floating) << true
        << false << 2 << "Backgrounds 2 with Fade · Floating logo · no video · 2 sounds";
    QTest::addRow("three kinds, circling")
        << 4 << QList<int>{0, 1, 0, 9} << int(ScreensaverType::Image) << int(LogoEffect::Circle)
        << true << false << 1
        << "Backgrounds 4 with Cut, Left to Right and Fade · Circling logo · no video · 1 sound";
    QTest::addRow("still logo") << 1 << QList<int>{3} << int(ScreensaverType::Image)
                                << int(LogoEffect::None) << true << true << 0
                                << "Backgrounds 1 with Top to Bottom · Still logo · no video · "
                                   "no sounds";
    QTest::addRow("video") << 0 << QList<int>{} << int(ScreensaverType::Video)
                           << int(LogoEffect::Floating) << true << true << 0
                           << "no backgrounds · no logo · Video clip · no sounds";
    QTest::addRow("type without its file")
        << 0 << QList<int>{} << int(ScreensaverType::Video) << 0 << false << false << 0
        << "no backgrounds · no logo · no video · no sounds";
}

void TestDistributePage::summaryOfADesign()
{
    QFETCH(int, backgrounds);
    QFETCH(QList<int>, transitions);
    QFETCH(int, type);
    QFETCH(int, effect);
    QFETCH(bool, logo);
    QFETCH(bool, clip);
    QFETCH(int, sounds);
    QFETCH(QString, expected);
    TDesignModel m;
    m.BgEnabled = backgrounds > 0;
    m.BgImgCount = backgrounds;
    for (int i = 0; i < backgrounds; ++i)
        m.Bg[i].BgTranstype = transitions[i];
    m.setScreensaverType(ScreensaverType(type));
    m.Effect = LogoEffect(effect);
    m.LogoLoaded = logo;
    m.VideoLoaded = clip;
    m.AudioEnabled = sounds > 0;
    m.AudioNo = sounds;
    QCOMPARE(designSummary(m), expected);
}

void TestDistributePage::summaryFollowsThePages()
{
    Bench b;
    QCOMPARE(summaryShown(*b.form),
             QStringLiteral("no backgrounds · no logo · no video · no sounds"));
    // Each change on its own page, as a user makes them; the line is the
    // page's when it shows again.
    QTabWidget* pages = test::child<QTabWidget>(b.form.get(), "PageControl");
    pages->setCurrentWidget(b.form->backgroundPage());
    b.addBackground(QStringLiteral("one.bmp"), 9);
    b.addBackground(QStringLiteral("two.bmp"), 9);
    pages->setCurrentWidget(b.form->imagePage());
    b.loadLogo();
    test::child<QRadioButton>(b.form->imagePage(), "ImageScrBtn")->click();
    pages->setCurrentWidget(b.form->effectsPage());
    test::child<QRadioButton>(b.form->effectsPage(), "FloatingLogoBtn")->click();
    pages->setCurrentWidget(b.form->audioPage());
    for (const char* name : {"a.wav", "b.wav"}) {
        b.dialogs->queueFile(writeWav(b.env->file(QLatin1String(name)), 500));
        test::child<QPushButton>(b.form->audioPage(), "BtnChooseAudio")->click();
    }
    QVERIFY(b.dialogs->messages().isEmpty());
    QCOMPARE(summaryShown(*b.form),
             QStringLiteral("Backgrounds 2 with Fade · Floating logo · no video · 2 sounds"));
}

void TestDistributePage::buildLeavingOutALoadedLogoAsksOnce_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("answer");
    QTest::addRow(".scr, yes") << 0 << int(MsgButton::Yes);
    QTest::addRow(".scr, no") << 0 << int(MsgButton::No);
    QTest::addRow(".zip, no") << 1 << int(MsgButton::No);
    QTest::addRow("setup, no") << 2 << int(MsgButton::No);
}

void TestDistributePage::buildLeavingOutALoadedLogoAsksOnce()
{
    QFETCH(int, button);
    QFETCH(int, answer);
    Bench b;
    b.loadConfigBitmap();
    b.loadLogo();
    // The type stays "None": the logo would not be shown.
    QVERIFY(test::child<QRadioButton>(b.form->imagePage(), "NoneScrBtn")->isChecked());
    b.dialogs->clear();
    b.dialogs->queueAnswer(answer);
    const QString target = b.env->file(QStringLiteral("saver.scr"));
    b.dialogs->queueFile(target);
    QPushButton* const buttons[] = {test::child<QPushButton>(&b.page(), "SaveScrBtn"),
                                    test::child<QPushButton>(&b.page(), "SaveZipBtn"),
                                    test::child<QPushButton>(&b.page(), "SaveSetupBtn")};
    test::child<TNameForm>(&b.page(), "NameForm")->setRunner([](TNameForm& f) {
        test::child<QPushButton>(&f, "BtnCancel")->click();
    });
    buttons[button]->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    const MessageRequest& asked = b.dialogs->messages().first();
    QCOMPARE(asked.text, QStringLiteral("The saver will not show the logo: the Screensaver Type on "
                                        "the Image page leaves it out. Build anyway?"));
    QCOMPARE(asked.buttons, int(MsgButton::Yes | MsgButton::No));
    if (answer == MsgButton::No) {
        QVERIFY(b.dialogs->fileDialogs().isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QCOMPARE(b.dialogs->fileDialogs().size(), 1);
        QVERIFY(QFileInfo(target).size() > 4096);
    }
}

void TestDistributePage::buildShowingAllItHoldsAsksNothing()
{
    Bench b;
    b.loadConfigBitmap();
    b.loadLogo();
    test::child<QRadioButton>(b.form->imagePage(), "ImageScrBtn")->click();
    b.dialogs->clear();
    const QString target = b.env->file(QStringLiteral("saver.scr"));
    b.dialogs->queueFile(target);
    test::child<QPushButton>(&b.page(), "SaveScrBtn")->click();
    QVERIFY(b.dialogs->messages().isEmpty());
    QVERIFY(QFileInfo::exists(target));
}

void TestDistributePage::commandLineNotesWhatIsLeftOut()
{
    Bench b;
    b.loadLogo();
    const QString design = b.env->file(QStringLiteral("leftout.tlm"));
    b.form->CreateFileList();
    b.form->designList().saveToFile(design);
    const QString target = b.env->file(QStringLiteral("cli.scr"));
    const ProcessRun r = runProcess(QStringLiteral(TESSALOOM_EXECUTABLE),
                                    {QStringLiteral("build"), design, QStringLiteral("--scr"),
                                     target, QStringLiteral("--plain")},
                                    QProcessEnvironment::systemEnvironment());
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.err.contains("tessaloom: note: The saver will not show the logo: the Screensaver "
                            "Type on the Image page leaves it out.\n"),
             r.err.constData());
    QVERIFY(QFileInfo(target).size() > 4096);
}

void TestDistributePage::configMenuIsKeptBetweenRuns()
{
    Bench b;
    b.loadConfigBitmap();
    const QString bitmap = b.env->file(QStringLiteral("config.bmp"));
    QTest::keyClicks(test::child<QLineEdit>(&b.page(), "TextUnderBitmap"),
                     QStringLiteral("Made by me"));
    QTest::keyClicks(test::child<QLineEdit>(&b.page(), "TextRow4"), QStringLiteral("2027"));
    b.form.reset();

    TConfigForm next;
    TDistributePage& page = *next.distributePage();
    QCOMPARE(next.model().ConfigBitmapFile, bitmap);
    QVERIFY(!test::child<QLabel>(&page, "ConfigImage")->isHidden());
    QCOMPARE(test::child<QLineEdit>(&page, "TextUnderBitmap")->text(),
             QStringLiteral("Made by me"));
    QCOMPARE(test::child<QLineEdit>(&page, "TextRow1")->text(), QString());
    QCOMPARE(test::child<QLineEdit>(&page, "TextRow4")->text(), QStringLiteral("2027"));
    // Kept beside the designs, not in them.
    next.CreateFileList();
    QVERIFY(!next.designList().toBytes().contains("config.bmp"));
    QVERIFY(!next.designList().toBytes().contains("Made by me"));
}

void TestDistributePage::configBitmapGoneSinceIsLeftOut()
{
    Bench b;
    b.loadConfigBitmap();
    b.form.reset();
    QVERIFY(QFile::remove(b.env->file(QStringLiteral("config.bmp"))));
    TConfigForm next;
    QCOMPARE(next.model().ConfigBitmapFile, QString());
    QVERIFY(test::child<QLabel>(next.distributePage(), "ConfigImage")->isHidden());
    QVERIFY(b.dialogs->messages().isEmpty());
}

void TestDistributePage::statusLineNamesTheFileWritten()
{
    Bench b;
    b.loadConfigBitmap();
    const QString target = b.env->file(QStringLiteral("done.scr"));
    b.dialogs->queueFile(target);
    test::child<QPushButton>(&b.page(), "SaveScrBtn")->click();
    const qint64 size = QFileInfo(target).size();
    QVERIFY(size > 4096);
    QCOMPARE(b.form->statusBar()->currentMessage(),
             QStringLiteral("Wrote %1 (%2)").arg(target, QLocale::c().formattedDataSize(size)));
    // The next ".scr" dialog starts in the folder this one was saved in.
    b.dialogs->clear();
    b.dialogs->queueCancel();
    test::child<QPushButton>(&b.page(), "SaveScrBtn")->click();
    QCOMPARE(b.dialogs->fileDialogs().size(), 1);
    QCOMPARE(b.dialogs->fileDialogs().first().initialDir, QFileInfo(target).absolutePath());
    QCOMPARE(b.dialogs->fileDialogs().first().fileName,
             b.env->systemDir() + QStringLiteral("/*.scr"));
}

void TestDistributePage::statusLineGivesTheCauseOfAFailure()
{
    Bench b;
    b.loadConfigBitmap();
    const QString folder = b.env->file(QStringLiteral("a-folder.scr"));
    QVERIFY(QDir().mkpath(folder));
    b.dialogs->clear();
    b.dialogs->queueFile(folder);
    test::child<QPushButton>(&b.page(), "SaveScrBtn")->click();
    QCOMPARE(b.dialogs->messageTexts(),
             QStringList{QStringLiteral("Unable to write file, choose other name !!")});
    const QString line = b.form->statusBar()->currentMessage();
    QVERIFY2(line.startsWith(QStringLiteral("Build failed: ")), qPrintable(line));
    QVERIFY2(line.contains(b.dialogs->messages().first().detail), qPrintable(line));
}

void TestDistributePage::setupNameFollowsTheTarget_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addRow("linux") << int(TargetSystem::Linux)
                           << "Setup program *.run|*.run|ScreenSaver Setup Setup.exe|*.exe"
                           << "Night Sky-setup.run";
    QTest::addRow("windows") << int(TargetSystem::Windows) << "ScreenSaver Setup Setup.exe|*.exe"
                             << "Setup.exe";
}

void TestDistributePage::setupNameFollowsTheTarget()
{
    QFETCH(int, target);
    QFETCH(QString, filter);
    QFETCH(QString, name);
    Bench b;
    b.loadConfigBitmap();
    b.page().setBuildTarget(TargetSystem(target));
    test::child<TNameForm>(&b.page(), "NameForm")->setRunner([](TNameForm& f) {
        test::child<QLineEdit>(&f, "ScreenSaverName")->setText(QStringLiteral("Night Sky"));
        test::child<QPushButton>(&f, "OKBtn")->click();
    });
    b.dialogs->clear();
    b.dialogs->queueCancel();
    test::child<QPushButton>(&b.page(), "SaveSetupBtn")->click();
    QCOMPARE(b.dialogs->fileDialogs().size(), 1);
    QCOMPARE(b.dialogs->fileDialogs().first().filter, filter);
    QCOMPARE(b.dialogs->fileDialogs().first().fileName,
             b.env->systemDir() + QLatin1Char('/') + name);
}

void TestDistributePage::linuxSetupFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addRow("plain") << "Night Sky"
                           << "Night Sky-setup.run";
    QTest::addRow("separators") << "a/b\\c"
                                << "a-b-c-setup.run";
    QTest::addRow("hidden") << ".dot"
                            << "Saver.dot-setup.run";
    QTest::addRow("spaces only") << "   "
                                 << "Saver-setup.run";
}

void TestDistributePage::linuxSetupFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(TDistributePage::linuxSetupFileName(name), file);
}

void TestDistributePage::previewPlaysInAScreenSizedWindowUntilAKey()
{
    TestEnvironment env;
    // A stand-in for the engine that runs until it is ended, whatever the
    // display (the real one is a sanitizer build's size in that tree).
    const QString engine = systemFilePath(QStringLiteral("entlm.dll"));
    QVERIFY(writeFile(engine, "#!/bin/sh\nexec sleep 60\n"));
    QFile::setPermissions(engine, QFile::permissions(engine) | QFileDevice::ExeOwner);
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    form.prepareDesignList();
    dialogs->queueFile(writeBmp(env.file(QStringLiteral("bg.bmp")), 16, 12));
    test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.distributePage());
    QPushButton* button = test::child<QPushButton>(form.distributePage(), "PreviewBtn");
    QCOMPARE(button->text(), QStringLiteral("Pre&view"));
    button->click();
    // No "Config" bitmap, no dialog, no question: the working copy as it is.
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(dialogs->fileDialogs().size(), 1);
    QPointer<TSavePreview> preview = form.distributePage()->preview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->size(), form.screen()->geometry().size());
    const QString built = scratchFilePath(QStringLiteral("preview.scr"));
    QCOMPARE(preview->process().program(), built);
    QCOMPARE(
        preview->process().arguments(),
        (QStringList{QStringLiteral("--window-id"), QString::number(quintptr(preview->winId()))}));
    const QByteArray container = readFile(built);
    QVERIFY(container.startsWith(readFile(systemFilePath(QStringLiteral("entlm.dll")))));
    QVERIFY(container.contains("bg.bmp"));

    QTRY_COMPARE(preview->process().state(), QProcess::Running);
    const qint64 pid = preview->process().processId();
    QTest::keyClick(preview.data(), Qt::Key_Escape);
    QTRY_VERIFY(preview.isNull());
    // The screensaver ended with its window.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)) ||
            !readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("sleep"));
    QVERIFY(form.isVisible());
}

QTEST_MAIN(TestDistributePage)
#include "tst_distributepage.moc"
