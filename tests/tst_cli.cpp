// The command line, run as the real program in a process of its own.
#include "app/configform.h"
#include "app/filepage.h"
#include "design/designlist.h"
#include "distribute/distributepage.h"
#include "distribute/nameform.h"
#include "platform/systemdir.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <zip.h>

using namespace tlm;

namespace {
using test::kStartDesign;

using Run = test::ProcessRun;

// The default environment is read at each call, so a variable changed in this process before the
// call reaches the program too.
Run runProgram(const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return test::runProcess(QStringLiteral(TESSALOOM_EXECUTABLE), args, env);
}

// The lines the program itself printed as message boxes, without toolkit chatter.
QList<QByteArray> boxLines(const QByteArray& err)
{
    QList<QByteArray> lines;
    // The match is case-sensitive: "Tessaloom Error: ..." counts as a box, while the program's own
    // "tessaloom: ..." lines do not.
    for (const QByteArray& line : err.split('\n'))
        if (line.startsWith("Tessaloom "))
            lines << line;
    return lines;
}

using ZipEntry = test::ZipEntryRead;
using test::zipEntries;

// A design with a logo, a background picture and a sound, its files beside it.
QByteArray richDesign(const test::TestEnvironment& env)
{
    const QString logo = test::writeBmp(env.file(QStringLiteral("logo.bmp")), 40, 30);
    const QString bg = test::writeBmp(env.file(QStringLiteral("bg.bmp")), 64, 48, 8);
    const QString wav = test::writeWav(env.file(QStringLiteral("tune.wav")), 200);
    QByteArray d = kStartDesign;
    test::setKey(d, "NoneScr", "false");
    test::setKey(d, "ImageWidth", "40");
    test::setKey(d, "ImageHeight", "30");
    test::setKey(d, "ImageFile", logo.toLatin1());
    test::setKey(d, "ImageScr", "true");
    d.replace("BgEnabled=false\r\nBgImgCount=0",
              "BgEnabled=true\r\nBgImgSpeed0=10\r\nBgImgTrnTime0=5\r\nBgTranstype0=2\r\n"
              "BgPosX0=-12\r\nBgPosY0=4\r\nBgFileName0=" +
                  bg.toLatin1() +
                  "\r\nBgTiled0=false\r\nBgMoved0=false\r\nBgHV0=false\r\nBgImgCount=1");
    d.replace("AudioEnabled=false\r\nAudioNo=0\r\n",
              "AudioEnabled=true\r\nAudioNo=1\r\nAudioFile0=" + wav.toLatin1() +
                  "\r\nTimeBetweenTracks0=2\r\n");
    return d;
}

// `design` with a second background picture, `path`, after the first.
QByteArray withSecondBackground(QByteArray design, const QString& path)
{
    // Uses the count line as its anchor: the keys of picture 1 go in before it and the count
    // becomes 2. A design without exactly BgImgCount=1 would come back unchanged.
    design.replace("BgImgCount=1", "BgImgSpeed1=30\r\nBgImgTrnTime1=700\r\nBgTranstype1=1\r\n"
                                   "BgPosX1=3\r\nBgPosY1=4\r\nBgFileName1=" +
                                       path.toLatin1() +
                                       "\r\nBgTiled1=true\r\nBgMoved1=false\r\nBgHV1=false\r\n"
                                       "BgImgCount=2");
    return design;
}

// Designs whose opening shows a problem, each with the number of boxes; the
// files they name lie in `env`.
struct ProblemDesign {
    const char* name;
    QByteArray design;
    // Message boxes expected from the designer on opening, and box lines expected from the
    // program.
    int boxes;
};
QList<ProblemDesign> problemDesigns(const test::TestEnvironment& env)
{
    const QByteArray rich = richDesign(env);
    const QByteArray bg = env.file(QStringLiteral("bg.bmp")).toLatin1();
    const QByteArray logo = env.file(QStringLiteral("logo.bmp")).toLatin1();
    const QByteArray wav = env.file(QStringLiteral("tune.wav")).toLatin1();
    const QString noise = env.file(QStringLiteral("noise.wav"));
    test::writeFile(noise, QByteArray("this is no sound at all").repeated(40));
    const QString gone = env.file(QStringLiteral("gone.bmp"));
    QList<ProblemDesign> rows;
    QByteArray d = withSecondBackground(rich, env.file(QStringLiteral("bg.bmp")));
    test::setKey(d, "BgFileName0", gone.toLatin1());
    rows.append({"first of two backgrounds missing", d, 1});
    d = rich;
    test::setKey(d, "BgFileName0", "/dev/null");
    rows.append({"background is /dev/null", d, 1});
    d = rich;
    test::setKey(d, "MaskLoaded", "true");
    test::setKey(d, "MaskFile", wav);
    rows.append({"mask is no picture", d, 1});
    d = rich;
    test::setKey(d, "AudioFile0", noise.toLatin1());
    rows.append({"sound cannot be played", d, 1});
    d = rich;
    test::setKey(d, "ImageFile", gone.toLatin1());
    rows.append({"logo is gone", d, 1});
    d = rich;
    test::setKey(d, "VideoFile", noise.toLatin1());
    rows.append({"clip cannot be opened", d, 1});
    d = rich;
    test::setKey(d, "BgFileName0", gone.toLatin1());
    test::setKey(d, "ImageFile", gone.toLatin1());
    test::setKey(d, "AudioFile0", noise.toLatin1());
    rows.append({"sound, logo and background", d, 3});
    return rows;
}

// The designer itself, in this process: "&Load", the Distribute page's
// bitmap and texts, then `build` (which answers its save dialog with `out`).
template <typename Build>
void buildInDesigner(const QString& design, const QString& bitmap, const QStringList& texts,
                     const QString& out, Build build)
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    dialogs->queueFile(design);
    test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
    if (!bitmap.isEmpty()) {
        dialogs->queueFile(bitmap);
        test::child<QPushButton>(form.distributePage(), "ConfigBitmapLoad")->click();
    }
    QLineEdit* const edits[] = {test::child<QLineEdit>(form.distributePage(), "TextUnderBitmap"),
                                test::child<QLineEdit>(form.distributePage(), "TextRow1"),
                                test::child<QLineEdit>(form.distributePage(), "TextRow2"),
                                test::child<QLineEdit>(form.distributePage(), "TextRow3"),
                                test::child<QLineEdit>(form.distributePage(), "TextRow4")};
    for (int i = 0; i < texts.size(); ++i)
        edits[i]->setText(texts[i]);
    dialogs->queueFile(out);
    build(form);
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messageTexts().join('\n')));
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listOfTheStartDesign();
    void listIsNormalised();
    void listReportsMissingInteger();
    void listReportsMissingFile();
    void listReportsFullOutput();
    void workingCopyNeitherReadNorWritten();
    void runsWithoutDisplay();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void designerRejectsUnknownOption();
    void listIsTheDesignersSave_data();
    void listIsTheDesignersSave();
    void scrIsTheDesignersBuild_data();
    void scrIsTheDesignersBuild();
    void plainIsTheSaveAndExitBuild();
    void missingConfigBitmapWritesNothing_data();
    void missingConfigBitmapWritesNothing();
    void zipIsTheDesignersBuild();
    void setupIsTheDesignersBuild();
    void setupRefusesBadName_data();
    void setupRefusesBadName();
    void progressOnTerminalOnly();
    void failedBuildKeepsExistingTarget();
    void readerErrorBuildsNothing();
    void openingProblemBuildsNothing_data();
    void openingProblemBuildsNothing();
    void printsOnlyItsOwnMessages_data();
    void printsOnlyItsOwnMessages();

private:
    void init();
    // Stand-in engine template, the same for the designer here and the program.
    void useTemplate();

    // Lives as long as the test object, so files written by one test or data function are still
    // there for the next.
    test::TestEnvironment m_env;
};

void TestCli::listOfTheStartDesign()
{
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    const Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 0);
    // Byte for byte: reading the design and writing it again must change nothing, line ends
    // included.
    QCOMPARE(r.out, kStartDesign);
    // Pins the number of lines in the start design, so that a key added or dropped there is
    // noticed.
    QCOMPARE(r.out.count("\r\n"), 27);
    QVERIFY2(boxLines(r.err).isEmpty(), r.err.constData());
}

void TestCli::listIsNormalised()
{
    // Lower-case keys, lone line feeds and lines the reader does not know: the
    // listing is what the writer makes of the model read.
    QByteArray source = kStartDesign;
    source.replace("\r\n", "\n");
    source.replace("HSize=320", "hsize=640");
    source += "Wizard=true\nText1=hello\n";
    const QString design = m_env.file(QStringLiteral("odd.tlm"));
    QVERIFY(test::writeFile(design, source));
    const Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 0);
    QByteArray expected = kStartDesign;
    test::setKey(expected, "HSize", "640");
    QCOMPARE(r.out, expected);
}

void TestCli::listReportsMissingInteger()
{
    QByteArray source = kStartDesign;
    // Removed together with its line end, so no blank line is left in its place.
    source.replace("HSize=320\r\n", "");
    const QString design = m_env.file(QStringLiteral("nohsize.tlm"));
    QVERIFY(test::writeFile(design, source));
    const Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 1);
    // Output stays empty on a reader error: no partial listing comes out ahead of the message.
    QCOMPARE(r.out, QByteArray());
    // The key that is absent reads as an empty string, hence the empty quotes in the message.
    QCOMPARE(boxLines(r.err), QList<QByteArray>{"Tessaloom 1.3: '' is not a valid integer value."});
}

void TestCli::listReportsMissingFile()
{
    const QString design = m_env.file(QStringLiteral("absent.tlm"));
    const Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray());
    // The path appears as it was given on the command line, followed by a full stop.
    QCOMPARE(boxLines(r.err),
             QList<QByteArray>{"Tessaloom 1.3: Cannot open file " + design.toLocal8Bit() + '.'});
}

void TestCli::listReportsFullOutput()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    // A QProcess of its own is needed because standard output has to go to the device. On
    // /dev/full writes fail as on a full disk, and the program must notice that instead of ending
    // with 0.
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(TESSALOOM_EXECUTABLE), {QStringLiteral("list"), design});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("cannot write to standard output"));
}

void TestCli::workingCopyNeitherReadNorWritten()
{
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    const QString workingCopy = m_env.systemDir() + QStringLiteral("/tlm2.ini");

    // None there: none is made.
    QFile::remove(workingCopy);
    Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!QFileInfo::exists(workingCopy));

    // One there, with another design: it neither shows through nor changes.
    QByteArray other = kStartDesign;
    test::setKey(other, "HSize", "999");
    QVERIFY(test::writeFile(workingCopy, other));
    const QDateTime stamp = QFileInfo(workingCopy).lastModified();
    r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, kStartDesign);
    QCOMPARE(test::readFile(workingCopy), other);
    QCOMPARE(QFileInfo(workingCopy).lastModified(), stamp);
    QFile::remove(workingCopy);
}

void TestCli::runsWithoutDisplay()
{
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    // With both display variables and the platform choice gone, the program has to manage without
    // a window system by its own means.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const Run r = runProgram({QStringLiteral("list"), design}, env);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, kStartDesign);
}

// Each row is wrong in one respect: a missing argument, an option that does not exist, or options
// that do not go together.
void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addRow("list alone") << QStringList{"list"};
    QTest::addRow("build without kind") << QStringList{"build", "a.tlm"};
    QTest::addRow("unknown option") << QStringList{"build", "a.tlm", "--exe", "x"};
    // A setup program needs --name, which the other kinds do without.
    QTest::addRow("setup without name") << QStringList{"build", "a.tlm", "--setup", "x.exe"};
    // --plain goes with --scr; together with --zip it is refused.
    QTest::addRow("plain zip") << QStringList{"build", "a.tlm", "--zip", "x.zip", "--plain"};
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    const QString out = m_env.file(QStringLiteral("never.out"));
    const Run r = runProgram(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
    // Usage errors carry the lower-case program name, so boxLines would not count them as message
    // boxes.
    QVERIFY2(r.err.startsWith("tessaloom: "), r.err.constData());
    QVERIFY2(r.err.contains("\nUsage:\n"), r.err.constData());
    QVERIFY(!QFileInfo::exists(out));
}

void TestCli::helpAndVersion()
{
    Run r = runProgram({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("Usage:\n"));
    QVERIFY(r.out.contains("--config-bitmap"));
    // Help that was asked for is ordinary output, so standard error stays empty.
    QCOMPARE(r.err, QByteArray());

    r = runProgram({QStringLiteral("--version")});
    QCOMPARE(r.exitCode, 0);
    // Only the first line is fixed; more may follow it.
    QVERIFY2(r.out.startsWith("tessaloom 1.3\n"), r.out.constData());
}

void TestCli::designerRejectsUnknownOption()
{
    // Not a command, so the designer starts, but an option it does not know
    // is a usage error before any window appears.
    const Run r = runProgram({QStringLiteral("--frobnicate")});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("--frobnicate"), r.err.constData());
}

void TestCli::init()
{
    QFile::remove(m_env.systemDir() + QStringLiteral("/tlm2.ini"));
}

void TestCli::useTemplate()
{
    QByteArray engine(3000, '\0');
    // The byte pattern makes shifted or misplaced copies visible, as a constant fill would not.
    // Byte 0 is 1, byte 1 is 8, byte 36 is 253, and byte 37 would be 260 and wraps to 4. The
    // pattern repeats after 256 bytes.
    for (int i = 0; i < engine.size(); ++i)
        engine[i] = char(i * 7 + 1);
    QVERIFY(test::writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine));
}

void TestCli::listIsTheDesignersSave_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<int>("boxes");
    const QByteArray rich = richDesign(m_env);
    QTest::addRow("logo, background and sound") << rich << 0;

    QByteArray lostBackground = rich;
    lostBackground.replace(m_env.file(QStringLiteral("bg.bmp")).toLatin1(),
                           m_env.file(QStringLiteral("gone.bmp")).toLatin1());
    QTest::addRow("background missing") << lostBackground << 1;

    QByteArray lostLogo = rich;
    lostLogo.replace(m_env.file(QStringLiteral("logo.bmp")).toLatin1(),
                     m_env.file(QStringLiteral("gone-logo.bmp")).toLatin1());
    QTest::addRow("logo missing") << lostLogo << 1;

    // Movements whose values the Effects page bounds by its previews.
    QByteArray circling = rich;
    test::setKey(circling, "Effect", "3");
    test::setKey(circling, "DiaMeterX", "5000");
    test::setKey(circling, "DiaMeterY", "-7");
    test::setKey(circling, "CircleCenterEnabled", "true");
    test::setKey(circling, "ElipseEnabled", "true");
    QTest::addRow("circling logo, out-of-range sizes") << circling << 0;
    QByteArray floating = rich;
    test::setKey(floating, "Effect", "1");
    test::setKey(floating, "SpeedFg", "1");
    test::setKey(floating, "HStepFg", "900");
    QTest::addRow("floating logo, out-of-range step") << floating << 0;
    QByteArray video = kStartDesign;
    const QString clip = test::writeAvi(m_env.file(QStringLiteral("clip.avi")), 32, 24);
    test::setKey(video, "NoneScr", "false");
    test::setKey(video, "VideoScr", "true");
    QByteArray lostVideo = video;
    test::setKey(video, "VideoFile", clip.toLatin1());
    QTest::addRow("video") << video << 0;
    test::setKey(lostVideo, "VideoFile", m_env.file(QStringLiteral("gone.avi")).toLatin1());
    QTest::addRow("video missing") << lostVideo << 1;

    for (const ProblemDesign& row : problemDesigns(m_env))
        QTest::addRow("%s", row.name) << row.design << row.boxes;
    QTest::addRow("two backgrounds")
        << withSecondBackground(rich, m_env.file(QStringLiteral("bg.bmp"))) << 0;
    // Values the controls clamp: written back when the control moved, kept
    // when the clamp is where it stood.
    QByteArray clamped = rich;
    test::setKey(clamped, "BgPosX0", "9999");
    test::setKey(clamped, "BgPosY0", "-9999");
    test::setKey(clamped, "BgTranstype0", "77");
    test::setKey(clamped, "TimeBetweenTracks0", "-4");
    test::setKey(clamped, "ImageWidth", "5000");
    test::setKey(clamped, "ImageHeight", "-3");
    QTest::addRow("clamped values") << clamped << 0;
    QByteArray longPause = rich;
    test::setKey(longPause, "TimeBetweenTracks0", "900");
    QTest::addRow("long pause") << longPause << 0;
    QByteArray circle = rich;
    test::setKey(circle, "Effect", "3");
    test::setKey(circle, "DiaMeterX", "150");
    test::setKey(circle, "DiaMeterY", "999");
    test::setKey(circle, "CircleCenterNo", "0");
    QTest::addRow("circle without ellipse") << circle << 0;
    QByteArray types = rich;
    test::setKey(types, "NoneScr", "true");
    test::setKey(types, "VideoScr", "true");
    QTest::addRow("every type flag") << types << 0;
}

void TestCli::listIsTheDesignersSave()
{
    // Whatever the pages do while a design is opened, the command line does too.
    QFETCH(QByteArray, design);
    QFETCH(int, boxes);
    const QString path = m_env.file(QStringLiteral("listed.tlm"));
    QVERIFY(test::writeFile(path, design));
    const QString saved = m_env.file(QStringLiteral("saved.tlm"));
    // Saving over an earlier row's file would ask first.
    QFile::remove(saved);
    QList<QByteArray> expectedBoxes;
    {
        ScopedScriptedDialogs dialogs;
        TConfigForm form;
        form.show();
        dialogs->queueFile(path);
        test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
        dialogs->queueFile(saved);
        test::child<QPushButton>(form.filePage(), "SaveFileBtn")->click();
        for (const MessageRequest& m : dialogs->messages())
            expectedBoxes << (m.title + QStringLiteral(": ") + m.text).toLocal8Bit();
    }
    QCOMPARE(expectedBoxes.size(), boxes);

    // The design is listed as read; a problem shown on the way makes it a failure.
    const Run r = runProgram({QStringLiteral("list"), path});
    QVERIFY2(r.exitCode == (boxes > 0 ? 1 : 0), r.err.constData());
    QCOMPARE(r.out, test::readFile(saved));
    QCOMPARE(boxLines(r.err), expectedBoxes);
}

void TestCli::scrIsTheDesignersBuild_data()
{
    QTest::addColumn<bool>("rich");
    QTest::addColumn<QStringList>("texts");
    QTest::addRow("start design, no texts") << false << QStringList{};
    // The texts are chosen to be awkward on a command line: one contains an equals sign, the third
    // is empty, and the fourth, "-3", looks like an option but must be taken as the value of
    // --text4.
    QTest::addRow("logo, background, sound, texts")
        << true << QStringList{"Under the bitmap", "Row = one", "", "-3", "Row four"};
}

void TestCli::scrIsTheDesignersBuild()
{
    QFETCH(bool, rich);
    QFETCH(QStringList, texts);
    useTemplate();
    const QString design = m_env.file(QStringLiteral("scr.tlm"));
    QVERIFY(test::writeFile(design, rich ? richDesign(m_env) : kStartDesign));
    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    const QString mine = m_env.file(QStringLiteral("designer.scr"));
    const QString theirs = m_env.file(QStringLiteral("cli.scr"));
    QFile::remove(theirs);

    buildInDesigner(design, bitmap, texts, mine, [](TConfigForm& form) {
        test::child<QPushButton>(form.distributePage(), "SaveScrBtn")->click();
    });
    const QByteArray expected = test::readFile(mine);
    QVERIFY(expected.size() > 550000);

    QStringList args{"build", design, "--scr", theirs, "--config-bitmap", bitmap};
    for (int i = 0; i < texts.size(); ++i)
        args << QStringLiteral("--text%1").arg(i + 1) << texts[i];
    const Run r = runProgram(args);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(boxLines(r.err).isEmpty(), r.err.constData());
    QCOMPARE(test::readFile(theirs), expected);
}

void TestCli::plainIsTheSaveAndExitBuild()
{
    useTemplate();
    const QString design = m_env.file(QStringLiteral("plain.tlm"));
    QVERIFY(test::writeFile(design, richDesign(m_env)));
    const QString mine = m_env.file(QStringLiteral("designer-plain.scr"));
    const QString theirs = m_env.file(QStringLiteral("cli-plain.scr"));
    QFile::remove(theirs);
    buildInDesigner(design, {}, {}, mine, [](TConfigForm& form) {
        test::child<QPushButton>(&form, "BtnSaveExit")->click();
    });
    const QByteArray expected = test::readFile(mine);
    QVERIFY(!expected.contains("Wizard=true"));
    // "&Save && Exit" wrote the working copy; the command line must not.
    QFile::remove(m_env.systemDir() + QStringLiteral("/tlm2.ini"));

    const Run r = runProgram({"build", design, "--scr", theirs, "--plain"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(test::readFile(theirs), expected);
    QVERIFY(!QFileInfo::exists(m_env.systemDir() + QStringLiteral("/tlm2.ini")));
}

void TestCli::missingConfigBitmapWritesNothing_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QList<QByteArray>>("boxes");
    const QByteArray choose = "Tessaloom Warning !!: Please choose a 'Config' bitmap !!";
    QTest::addRow("no bitmap") << QStringList{} << QList<QByteArray>{choose};
    QTest::addRow("empty bitmap name")
        << QStringList{"--config-bitmap", ""} << QList<QByteArray>{choose};
    // "design" is a placeholder that the test replaces with the path of the design file, so the
    // option names a file that exists but is no bitmap. Two boxes follow: one for the wrong type
    // and one because there is still no bitmap.
    QTest::addRow("not a bitmap") << QStringList{"--config-bitmap", "design"}
                                  << QList<QByteArray>{"Tessaloom Error: ImageFile of wrong type",
                                                       choose};
}

void TestCli::missingConfigBitmapWritesNothing()
{
    QFETCH(QStringList, extra);
    QFETCH(QList<QByteArray>, boxes);
    useTemplate();
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    // Alters just the row that uses the placeholder, since the other rows do not contain the word.
    extra.replaceInStrings(QStringLiteral("design"), design);
    const QString out = m_env.file(QStringLiteral("none.scr"));
    QFile::remove(out);
    const Run r = runProgram(QStringList{"build", design, "--scr", out} + extra);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err), boxes);
    QVERIFY(!QFileInfo::exists(out));
    // Besides the boxes the program closes with a line of its own that names the target, so that
    // the user knows no file was made.
    QVERIFY2(r.err.contains("tessaloom: nothing was written to " + out.toLocal8Bit() + '\n'),
             r.err.constData());
}

void TestCli::zipIsTheDesignersBuild()
{
    useTemplate();
    const QString design = m_env.file(QStringLiteral("zip.tlm"));
    QVERIFY(test::writeFile(design, richDesign(m_env)));
    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    const QStringList texts{"one", "two", "three", "four", "five"};
    // The entry is named after the archive, so both are called Saver.zip.
    QVERIFY(QDir().mkpath(m_env.file(QStringLiteral("designer"))));
    QVERIFY(QDir().mkpath(m_env.file(QStringLiteral("cli"))));
    const QString mine = m_env.file(QStringLiteral("designer/Saver.zip"));
    const QString theirs = m_env.file(QStringLiteral("cli/Saver.zip"));
    QFile::remove(theirs);
    buildInDesigner(design, bitmap, texts, mine, [](TConfigForm& form) {
        test::child<QPushButton>(form.distributePage(), "SaveZipBtn")->click();
    });
    const QList<ZipEntry> expected = zipEntries(test::readFile(mine));
    QCOMPARE(expected.size(), 1);
    QCOMPARE(expected[0].name, QStringLiteral("Saver.scr"));

    QStringList args{"build", design, "--zip", theirs, "--config-bitmap", bitmap};
    for (int i = 0; i < texts.size(); ++i)
        args << QStringLiteral("--text%1").arg(i + 1) << texts[i];
    const Run r = runProgram(args);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(boxLines(r.err).isEmpty(), r.err.constData());
    QCOMPARE(zipEntries(test::readFile(theirs)), expected);
    // Standard error is no terminal here: no progress line.
    QVERIFY2(!r.err.contains("Archiving"), r.err.constData());
    QCOMPARE(QDir(m_env.file(QStringLiteral("cli"))).entryList(QDir::Files),
             QStringList{QStringLiteral("Saver.zip")});
}

void TestCli::setupIsTheDesignersBuild()
{
    useTemplate();
    // Stand-ins for the setup program (in the recorded installation folder)
    // and the unzip library, the same for the designer here and the program.
    const QString install = m_env.file(QStringLiteral("install"));
    QVERIFY(QDir().mkpath(install));
    QVERIFY(test::writeFile(install + QStringLiteral("/setup.exe"), QByteArray(5000, 's')));
    QVERIFY(test::writeFile(systemFilePath(QStringLiteral("Unzdll.dll")), QByteArray(3000, 'u')));
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                       QStringLiteral("TessaloomSetup"));
    settings.setValue(QStringLiteral("Install_Directory"), install);
    settings.sync();
    auto forget = qScopeGuard([&settings] {
        settings.remove(QStringLiteral("Install_Directory"));
        settings.sync();
    });
    const QString design = m_env.file(QStringLiteral("setup.tlm"));
    QVERIFY(test::writeFile(design, richDesign(m_env)));
    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    const QString mine = m_env.file(QStringLiteral("designer-setup.exe"));
    // The command line takes any name; a Linux desktop runs a ".run" file.
    const QString theirs = m_env.file(QStringLiteral("Night Sky-setup.run"));
    QFile::remove(theirs);
    buildInDesigner(design, bitmap, {"Under"}, mine, [](TConfigForm& form) {
        test::child<TNameForm>(form.distributePage(), "NameForm")->setRunner([](TNameForm& dialog) {
            test::child<QLineEdit>(&dialog, "ScreenSaverName")
                ->setText(QStringLiteral("Night Sky"));
            test::child<QPushButton>(&dialog, "OKBtn")->click();
        });
        test::child<QPushButton>(form.distributePage(), "SaveSetupBtn")->click();
    });
    const QByteArray expected = test::readFile(mine);
    constexpr int kArchiveAt = 440000;
    QVERIFY(expected.size() > kArchiveAt);
    const QList<ZipEntry> expectedEntries = zipEntries(expected.mid(kArchiveAt));
    QCOMPARE(expectedEntries.size(), 1);
    QCOMPARE(expectedEntries[0].name, QStringLiteral("Night Sky.scr"));

    const Run r = runProgram({"build", design, "--setup", theirs, "--name", "Night Sky",
                              "--config-bitmap", bitmap, "--text1", "Under"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(boxLines(r.err).isEmpty(), r.err.constData());
    const QByteArray built = test::readFile(theirs);
    QCOMPARE(built.left(kArchiveAt), expected.left(kArchiveAt));
    QCOMPARE(zipEntries(built.mid(kArchiveAt)), expectedEntries);
}

void TestCli::setupRefusesBadName_data()
{
    // Refused for the system the package installs on, saying why.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("why"); // empty: it builds
    QTest::addRow("path") << "a/b"
                          << "linux"
                          << "path separator";
    QTest::addRow("override") << QStringLiteral("a\u202Eb") << "linux"
                              << "U+202E";
    QTest::addRow("quotes for Windows") << "Sun's \"Best\""
                                        << "windows"
                                        << "contains the character \"";
    QTest::addRow("wildcards for Windows") << "A*B?<C>|D"
                                           << "windows"
                                           << "contains the character *";
    QTest::addRow("device for Windows") << "CON .x"
                                        << "windows"
                                        << "Windows device";
    QTest::addRow("quotes for Linux") << "Sun's \"Best\""
                                      << "linux"
                                      << "";
}

void TestCli::setupRefusesBadName()
{
    QFETCH(QString, name);
    QFETCH(QString, system);
    QFETCH(QString, why);
    useTemplate();
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    const QString out = m_env.file(QStringLiteral("bad-name.exe"));
    QFile::remove(out);
    const Run r = runProgram({"build", design, "--setup", out, "--name", name, "--config-bitmap",
                              bitmap, "--for", system});
    if (why.isEmpty()) {
        // The name passes; the build goes on (a sanitizer build's setup
        // program is too large for its room, so only its name is checked).
        QVERIFY2(!r.err.contains("The screensaver name"), r.err.constData());
        QVERIFY2(r.exitCode == 0 || r.err.contains("must fit in"), r.err.constData());
        return;
    }
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err).size(), 1);
    QVERIFY2(QString::fromUtf8(r.err).contains(why), r.err.constData());
    QVERIFY(!QFileInfo::exists(out));
}

void TestCli::progressOnTerminalOnly()
{
    // script(1) gives the program a terminal; its output is what that showed.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script (util-linux) is not installed");
    useTemplate();
    const QString design = m_env.file(QStringLiteral("progress.tlm"));
    QVERIFY(test::writeFile(design, richDesign(m_env)));
    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    const QString out = m_env.file(QStringLiteral("progress.zip"));
    QFile::remove(out);
    // Quotes a word for the shell. A quote inside it closes the string, adds an escaped quote and
    // opens the string again: it's becomes 'it'\''s'.
    auto quoted = [](const QString& a) {
        return QLatin1Char('\'') + QString(a).replace(QLatin1Char('\''), QLatin1String("'\\''")) +
               QLatin1Char('\'');
    };
    // The order of the redirections matters. Standard error is first tied to the terminal and then
    // standard output is sent away; the other way round both would go to /dev/null and no progress
    // would be seen.
    const QString command = QStringList{quoted(QStringLiteral(TESSALOOM_EXECUTABLE)),
                                        "build",
                                        quoted(design),
                                        "--zip",
                                        quoted(out),
                                        "--config-bitmap",
                                        quoted(bitmap),
                                        "2>&1",
                                        ">/dev/null"}
                                .join(QLatin1Char(' '));
    QProcess p;
    // The e in -qec makes script return the command's own exit code, which is checked below; q
    // keeps its start and end notices out of the output, and the log goes to /dev/null.
    p.start(script, {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    QVERIFY(p.waitForFinished(120000));
    const QByteArray shown = p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(shown.contains("\rArchiving 0%"), shown.constData());
    // The leading carriage return redraws the same line. The one before the line feed comes from
    // the terminal, which turns "\n" into "\r\n" on output.
    QVERIFY2(shown.contains("\rArchiving 100%\r\n"), shown.constData());
    QVERIFY(!zipEntries(test::readFile(out)).isEmpty());
}

void TestCli::failedBuildKeepsExistingTarget()
{
    // Without an engine template, bundled or in the system folder, the build fails.
    QFile::remove(systemFilePath(QStringLiteral("entlm.dll")));
    QTemporaryDir emptyBundle;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program could otherwise take the template from its real bundle, and the build would
    // succeed. The variable is set for the child alone.
    env.insert(QStringLiteral("TESSALOOM_DATA_DIR"), emptyBundle.path());
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    const QString out = m_env.file(QStringLiteral("kept.scr"));
    QVERIFY(test::writeFile(out, "an older screensaver"));

    Run r = runProgram({"build", design, "--scr", out, "--plain"}, env);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err),
             QList<QByteArray>{"Tessaloom Warning !!: Unable to write file, choose other name !!"});
    QCOMPARE(test::readFile(out), QByteArray("an older screensaver"));

    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    // The second run takes the personalised way. It is given a bitmap so that it gets past that
    // check and fails for the same reason as the plain one.
    r = runProgram({"build", design, "--scr", out, "--config-bitmap", bitmap}, env);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err),
             QList<QByteArray>{"Tessaloom Warning !!: Unable to write file, choose other name !!"});
    QCOMPARE(test::readFile(out), QByteArray("an older screensaver"));
}

void TestCli::readerErrorBuildsNothing()
{
    useTemplate();
    QByteArray source = kStartDesign;
    test::setKey(source, "Pos", "three");
    const QString design = m_env.file(QStringLiteral("badpos.tlm"));
    QVERIFY(test::writeFile(design, source));
    const QString out = m_env.file(QStringLiteral("badpos.scr"));
    QFile::remove(out);
    const Run r = runProgram({"build", design, "--scr", out, "--plain"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err),
             QList<QByteArray>{"Tessaloom 1.3: 'three' is not a valid integer value."});
    QVERIFY(!QFileInfo::exists(out));
}

void TestCli::openingProblemBuildsNothing_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<int>("boxes");
    for (const ProblemDesign& row : problemDesigns(m_env))
        QTest::addRow("%s", row.name) << row.design << row.boxes;
}

void TestCli::openingProblemBuildsNothing()
{
    // Whatever the designer would report on opening the design, the build
    // reports too and then stops: nothing is written, an older file stays.
    QFETCH(QByteArray, design);
    QFETCH(int, boxes);
    useTemplate();
    const QString path = m_env.file(QStringLiteral("problem.tlm"));
    QVERIFY(test::writeFile(path, design));
    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    const QString fresh = m_env.file(QStringLiteral("problem.scr"));
    QFile::remove(fresh);
    Run r = runProgram({"build", path, "--scr", fresh, "--config-bitmap", bitmap});
    QCOMPARE(r.exitCode, 1);
    // Counting is enough here, since listIsTheDesignersSave compares the texts of the same designs
    // with the designer's.
    QCOMPARE(boxLines(r.err).size(), boxes);
    QVERIFY(!QFileInfo::exists(fresh));
    QVERIFY2(r.err.contains("tessaloom: nothing was written to " + fresh.toLocal8Bit() + '\n'),
             r.err.constData());
    // The screensaver is written while its media are checked; one that
    // fails them never replaces an older file and leaves nothing beside it.
    const QString folder = m_env.file(QStringLiteral("kept"));
    // A separate folder, so that the listing below is not filled with the other files of the
    // environment.
    QVERIFY(QDir().mkpath(folder));
    const QString kept = folder + QStringLiteral("/kept.scr");
    QVERIFY(test::writeFile(kept, "an older screensaver"));
    // The plain build needs no bitmap but must report the same problems and stop just the same.
    r = runProgram({"build", path, "--scr", kept, "--plain"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err).size(), boxes);
    QCOMPARE(test::readFile(kept), QByteArray("an older screensaver"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.scr"});

    // The zip build has to hold back too: a failed run may not touch an archive that is already
    // there.
    const QString older = m_env.file(QStringLiteral("older.zip"));
    QVERIFY(test::writeFile(older, "an older archive"));
    r = runProgram({"build", path, "--zip", older, "--config-bitmap", bitmap});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err).size(), boxes);
    QCOMPARE(test::readFile(older), QByteArray("an older archive"));

    // Repeats the plain build with no older file in the way; the target must then not come into
    // being at all.
    r = runProgram({"build", path, "--scr", fresh, "--plain"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!QFileInfo::exists(fresh));

    // The listing still shows the design as opened.
    r = runProgram({QStringLiteral("list"), path});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(boxLines(r.err).size(), boxes);
    // The first key and the final line end are checked, which shows that the listing ran from
    // start to finish despite exit code 1.
    QVERIFY2(r.out.startsWith("NoneScr=") && r.out.endsWith("\r\n"), r.out.constData());
}

void TestCli::printsOnlyItsOwnMessages_data()
{
    // The words in capitals are placeholders for paths, filled in by the test once the files
    // exist.
    QTest::addColumn<QStringList>("args");
    QTest::addRow("list") << QStringList{"list", "DESIGN"};
    QTest::addRow("scr with sound")
        << QStringList{"build", "DESIGN", "--scr", "OUT.scr", "--config-bitmap", "BITMAP"};
    QTest::addRow("zip with sound")
        << QStringList{"build", "DESIGN", "--zip", "OUT.zip", "--config-bitmap", "BITMAP"};
}

void TestCli::printsOnlyItsOwnMessages()
{
    // No sound device is opened and no runtime folder is needed: a run that
    // succeeds says nothing, without a session around it, even in the C
    // locale of a bare environment.
    QFETCH(QStringList, args);
    useTemplate();
    const QString design = m_env.file(QStringLiteral("quiet.tlm"));
    QVERIFY(test::writeFile(design, richDesign(m_env)));
    const QString bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    args.replaceInStrings(QStringLiteral("DESIGN"), design);
    args.replaceInStrings(QStringLiteral("OUT"), m_env.file(QStringLiteral("quiet")));
    args.replaceInStrings(QStringLiteral("BITMAP"), bitmap);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "QT_MEDIA_BACKEND",
          "GST_PLUGIN_FEATURE_RANK", "LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"})
        env.remove(QLatin1String(name));
    const Run r = runProgram(args, env);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
}

// Creates a full application object, which the designer's forms need in this process.
QTEST_MAIN(TestCli)
#include "tst_cli.moc"
