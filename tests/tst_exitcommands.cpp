// Leaving the program: "&Save && Exit" with its dialog, question and warning,
// "&Exit", and closing the window otherwise.
#include "app/configform.h"
#include "distribute/distributepage.h"
#include "editor/videopage.h"
#include "platform/systemdir.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// Compared with the shown text character for character, so the space before the exclamation marks
// counts.
const QString kUnable = QStringLiteral("Unable to write file, choose other name !!");
const QString kReallyQuit = QStringLiteral("Really want to quit without saving changes !?");

QString workingCopy()
{
    return systemFilePath(QStringLiteral("tlm2.ini"));
}

// The design list of the bench's design: the start design, DiaMeterX 140.
QByteArray benchDesign()
{
    QByteArray list = test::kStartDesign;
    test::setKey(list, "DiaMeterX", "140");
    return list;
}

// Walks subfolders and hidden entries too, so a container left anywhere under the folder is found.
// The suffix test is case sensitive: "a.scr" counts, "a.SCR" does not. A folder that doesn't exist
// also gives an empty list.
QStringList scrFilesUnder(const QString& dir)
{
    QStringList found;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& e : entries) {
        if (e.isDir())
            found += scrFilesUnder(e.filePath());
        else if (e.fileName().endsWith(QLatin1String(".scr")))
            found << e.filePath();
    }
    return found;
}

// Member order matters: the environment and the scripted dialogs are built before the form and
// destroyed after it, so the form has both for its whole life.
struct Bench {
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    QByteArray engine = QByteArray(3000, 'E');
    TConfigForm form;

    Bench()
    {
        // The form already exists when this template is written; it only has to be there before a
        // build starts.
        writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine);
        form.prepareDesignList();
        form.model().DiaMeterX = 140; // something other than the start design
    }
};

} // namespace

class TestExitCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveExitDialogRequest();
    void saveExitCancelNoWritesNothing();
    void saveExitCancelYesWritesWorkingCopyOnly();
    void saveExitBuildsPlainContainerThenWorkingCopy();
    void saveExitFailedBuildWritesNoWorkingCopy_data();
    void saveExitFailedBuildWritesNoWorkingCopy();
    void exitWritesWorkingCopyWithoutBuilding();
    void exitThenNewStartRestoresDesign();
    void unwritableWorkingCopyReportsAndStays();
    void closingTheWindowWritesTheWorkingCopy();
    void closingWithAnUnwritableWorkingCopyStays();
    void closingAfterExitWritesOnce();
    void formDestroyFreesDesignList();
    void exitDestroysVideoPreviewAfterWorkingCopy_data();
    void exitDestroysVideoPreviewAfterWorkingCopy();
    void unwritableWorkingCopyKeepsVideoPreview();
};

void TestExitCommands::saveExitDialogRequest()
{
    Bench b;
    b.dialogs->queueCancel();
    b.dialogs->queueAnswer(MsgButton::No);
    test::child<QPushButton>(&b.form, "BtnSaveExit")->click();
    QCOMPARE(b.dialogs->fileDialogs().size(), 1);
    const FileDialogRequest r = b.dialogs->fileDialogs().first();
    QCOMPARE(r.kind, FileDialogKind::Save);
    QCOMPARE(r.filter, QStringLiteral("ScreenSaver *.scr|*.scr"));
    QCOMPARE(r.fileName, b.env.systemDir() + QStringLiteral("/*.scr"));
    const MessageRequest m = b.dialogs->messages().first();
    QCOMPARE(m.text, kReallyQuit);
    QCOMPARE(m.title, QStringLiteral("Tessaloom Warning !!"));
    QCOMPARE(m.icon, MsgIcon::Exclamation);
    QCOMPARE(m.buttons, MsgButton::Yes | MsgButton::No);
}

void TestExitCommands::saveExitCancelNoWritesNothing()
{
    Bench b;
    writeFile(workingCopy(), "NoneScr=true\r\nEffect=2\r\n");
    b.dialogs->queueCancel();
    b.dialogs->queueAnswer(MsgButton::No);
    test::child<QPushButton>(&b.form, "BtnSaveExit")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList{kReallyQuit});
    QCOMPARE(readFile(workingCopy()), QByteArray("NoneScr=true\r\nEffect=2\r\n"));
    QVERIFY(!b.form.quitRequested());
    QCOMPARE(scrFilesUnder(b.env.path()), QStringList());
}

void TestExitCommands::saveExitCancelYesWritesWorkingCopyOnly()
{
    Bench b;
    b.dialogs->queueCancel();
    b.dialogs->queueAnswer(MsgButton::Yes);
    test::child<QPushButton>(&b.form, "BtnSaveExit")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList{kReallyQuit});
    QCOMPARE(readFile(workingCopy()), benchDesign());
    QVERIFY(b.form.quitRequested());
    QCOMPARE(scrFilesUnder(b.env.path()), QStringList());
}

void TestExitCommands::saveExitBuildsPlainContainerThenWorkingCopy()
{
    Bench b;
    // A loaded "Config" bitmap and texts do not make this build personalised.
    const QString config = writeBmp(b.env.file(QStringLiteral("config.bmp")), 10, 10, 24);
    b.dialogs->queueFile(config);
    test::child<QPushButton>(b.form.distributePage(), "ConfigBitmapLoad")->click();
    test::child<QLineEdit>(b.form.distributePage(), "TextRow1")->setText(QStringLiteral("row"));
    const QString target = b.env.file(QStringLiteral("saver.scr"));
    b.dialogs->clear();
    b.dialogs->queueFile(target);
    test::child<QPushButton>(&b.form, "BtnSaveExit")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    const QByteArray design = benchDesign();
    QByteArray expected(542000 + int(design.size()), '\0');
    expected.replace(0, b.engine.size(), b.engine);
    expected.replace(542000, design.size(), design);
    QCOMPARE(readFile(target), expected);
    QCOMPARE(readFile(workingCopy()), design);
    QVERIFY(b.form.quitRequested());
}

void TestExitCommands::saveExitFailedBuildWritesNoWorkingCopy_data()
{
    // Each value picks a branch in the test. A row without a branch would break nothing, and the
    // test would fail because the build succeeds.
    QTest::addColumn<QString>("fault");
    QTest::addRow("folder cannot be written") << "folder";
    QTest::addRow("template missing") << "template";
    QTest::addRow("picture missing") << "picture";
}

void TestExitCommands::saveExitFailedBuildWritesNoWorkingCopy()
{
    QFETCH(QString, fault);
    Bench b;
    writeFile(workingCopy(), "previous");
    QString target = b.env.file(QStringLiteral("saver.scr"));
    if (fault == "folder")
        target = b.env.file(QStringLiteral("no such folder/saver.scr"));
    else if (fault == "template")
        QFile::remove(systemFilePath(QStringLiteral("entlm.dll")));
    else if (fault == "picture") {
        b.form.model().BgEnabled = true;
        b.form.model().BgImgCount = 1;
        b.form.model().Bg[0].BgFileName = b.env.file(QStringLiteral("gone.bmp"));
    }
    b.dialogs->queueFile(target);
    test::child<QPushButton>(&b.form, "BtnSaveExit")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList{kUnable});
    QCOMPARE(b.dialogs->messages().first().title, QStringLiteral("Tessaloom Warning !!"));
    QCOMPARE(b.dialogs->messages().first().icon, MsgIcon::Exclamation);
    QVERIFY(!b.dialogs->messages().first().detail.isEmpty());
    QCOMPARE(readFile(workingCopy()), QByteArray("previous"));
    QVERIFY(!QFile::exists(target));
    QVERIFY(!b.form.quitRequested());
}

void TestExitCommands::exitWritesWorkingCopyWithoutBuilding()
{
    Bench b;
    test::child<QPushButton>(&b.form, "BtnExit")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    QVERIFY(b.dialogs->fileDialogs().isEmpty());
    QCOMPARE(readFile(workingCopy()), benchDesign());
    QVERIFY(b.form.quitRequested());
    QCOMPARE(scrFilesUnder(b.env.path()), QStringList());
}

void TestExitCommands::exitThenNewStartRestoresDesign()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    QByteArray before;
    {
        TConfigForm form;
        form.prepareDesignList();
        TDesignModel& m = form.model();
        m.NoneScr = false;
        m.ImageScr = true;
        m.ImageFile = writeBmp(env.file(QStringLiteral("logo.bmp")), 32, 24, 24);
        m.ImageWidth = 32;
        m.ImageHeight = 24;
        m.BgEnabled = true;
        m.BgImgCount = 2;
        for (int i = 0; i < 2; ++i) {
            BgPicture& p = m.Bg[size_t(i)];
            p.BgFileName = writeBmp(env.file(QStringLiteral("bg%1.bmp").arg(i)), 50, 40, 8);
            p.BgImgSpeed = 100 + 50 * i;
            p.BgImgTrnTime = 1000 + 500 * i;
            p.BgTranstype = 3 + i;
            p.BgPosX = 7;
            p.BgPosY = 9;
            p.BgTiled = i == 1;
        }
        m.Effect = LogoEffect::Floating;
        m.SpeedFg = 55;
        m.HStepFg = 3;
        m.VStepFg = 2;
        m.AudioEnabled = true;
        m.AudioNo = 1;
        m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 100);
        m.Audio[0].TimeBetweenTracks = 4;
        test::child<QPushButton>(&form, "BtnExit")->click();
        QVERIFY(form.quitRequested());
        before = readFile(workingCopy());
        // The floating logo is effect 1; its settings follow the pictures.
        QVERIFY2(before.contains("\r\nBgTranstype1=4\r\n"), before.constData());
        QVERIFY2(before.contains("\r\nBgImgCount=2\r\nEffect=1\r\nSpeedFg=55\r\nHStepFg=3\r\n"
                                 "VStepFg=2\r\n"),
                 before.constData());
    }
    TConfigForm again;
    again.FormShow();
    QCOMPARE(again.model().SpeedFg, 55);
    QCOMPARE(again.model().BgImgCount, 2);
    QCOMPARE(again.model().Audio[0].AudioFile, env.file(QStringLiteral("a.wav")));
    again.CreateFileList();
    QCOMPARE(QString::fromLatin1(again.designList().toBytes()).split("\r\n"),
             QString::fromLatin1(before).split("\r\n"));
}

void TestExitCommands::unwritableWorkingCopyReportsAndStays()
{
    Bench b;
    QDir().mkpath(workingCopy()); // a folder where the file should go
    test::child<QPushButton>(&b.form, "BtnExit")->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    const MessageRequest m = b.dialogs->messages().first();
    QCOMPARE(m.title, QStringLiteral("Tessaloom 1.3"));
    QCOMPARE(m.icon, MsgIcon::Stop);
    QVERIFY2(m.text.startsWith(QStringLiteral("Cannot create file ")), qPrintable(m.text));
    QVERIFY(!b.form.quitRequested());
}

void TestExitCommands::closingTheWindowWritesTheWorkingCopy()
{
    Bench b;
    writeFile(workingCopy(), "NoneScr=true\r\n");
    b.form.show();
    QCoreApplication::processEvents();
    b.form.model().Effect = LogoEffect::Circle;
    // The title bar's close leaves as "&Exit" does.
    QVERIFY(b.form.close());
    QVERIFY(b.form.quitRequested());
    const QByteArray written = readFile(workingCopy());
    QVERIFY2(written.startsWith("NoneScr=true\r\nVideoPosX=0\r\n"), written.constData());
    QVERIFY2(written.contains("\r\nEffect=3\r\n"), written.constData());
    QByteArray circling = benchDesign();
    test::setKey(circling, "Effect", "3");
    QCOMPARE(written, circling);
    QVERIFY(b.dialogs->messages().isEmpty());
    QCOMPARE(scrFilesUnder(b.env.path()), QStringList());

    // A start after it brings the design back.
    TConfigForm next;
    next.FormShow();
    QCOMPARE(next.model().Effect, LogoEffect::Circle);
}

void TestExitCommands::closingWithAnUnwritableWorkingCopyStays()
{
    Bench b;
    b.form.show();
    QCoreApplication::processEvents();
    QDir().mkpath(workingCopy()); // a folder where the file should go
    QVERIFY(!b.form.close());
    QVERIFY(b.form.isVisible());
    QVERIFY(!b.form.quitRequested());
    QCOMPARE(b.dialogs->messages().size(), 1);
    QVERIFY(b.dialogs->messages().first().text.startsWith(QStringLiteral("Cannot create file ")));
}

void TestExitCommands::closingAfterExitWritesOnce()
{
    Bench b;
    b.form.show();
    QCoreApplication::processEvents();
    test::child<QPushButton>(&b.form, "BtnExit")->click();
    QVERIFY(b.form.quitRequested());
    const QByteArray first = readFile(workingCopy());
    b.form.model().Effect = LogoEffect::Floating;
    // The window going after "&Exit" does not write again.
    QVERIFY(b.form.close());
    QCOMPARE(readFile(workingCopy()), first);
}

void TestExitCommands::formDestroyFreesDesignList()
{
    Bench b;
    b.form.CreateFileList();
    // Without entries here, the zero after FormDestroy would prove nothing.
    QVERIFY(b.form.designList().count() > 0);
    b.form.FormDestroy();
    QCOMPARE(b.form.designList().count(), 0);
}

namespace {
// A loaded clip, through the Video page's button: the preview control exists.
void loadVideo(Bench& b)
{
    const QString clip = writeAvi(b.env.file(QStringLiteral("clip.avi")), 160, 120);
    b.dialogs->queueFile(clip);
    test::child<QPushButton>(b.form.videoPage(), "VideoLoadBtn")->click();
    b.dialogs->clear();
}
} // namespace

void TestExitCommands::exitDestroysVideoPreviewAfterWorkingCopy_data()
{
    QTest::addColumn<bool>("saveExit");
    QTest::addRow("&Exit") << false;
    QTest::addRow("&Save && Exit, quitting without a screensaver") << true;
}

void TestExitCommands::exitDestroysVideoPreviewAfterWorkingCopy()
{
    QFETCH(bool, saveExit);
    Bench b;
    b.form.FormShow();
    loadVideo(b);
    QVERIFY(b.form.videoPage()->videoPreview());
    QVERIFY(b.form.model().VideoLoaded);
    const QString clip = b.form.model().VideoFile;
    QVERIFY(!clip.isEmpty());
    if (saveExit) {
        b.dialogs->queueCancel();
        b.dialogs->queueAnswer(MsgButton::Yes);
        test::child<QPushButton>(&b.form, "BtnSaveExit")->click();
    } else {
        test::child<QPushButton>(&b.form, "BtnExit")->click();
    }
    QVERIFY(b.form.quitRequested());
    QCOMPARE(b.form.videoPage()->videoPreview(), nullptr);
    QVERIFY(!b.form.model().VideoLoaded);
    // The working copy was written while the clip was still the design's.
    QVERIFY(readFile(workingCopy()).contains("VideoFile=" + clip.toLatin1() + "\r\n"));
}

void TestExitCommands::unwritableWorkingCopyKeepsVideoPreview()
{
    Bench b;
    b.form.FormShow();
    loadVideo(b);
    QVERIFY(b.form.videoPage()->videoPreview());
    QDir().mkpath(workingCopy());
    test::child<QPushButton>(&b.form, "BtnExit")->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    QVERIFY(b.form.videoPage()->videoPreview());
    QVERIFY(b.form.model().VideoLoaded);
    QVERIFY(!b.form.quitRequested());
}

// Creates the application object that the form's widgets need before any test runs. The moc file
// below must be included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestExitCommands)
#include "tst_exitcommands.moc"
