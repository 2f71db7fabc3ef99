// The command line, run as the real program in a process of its own.
#include "design/designlist.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace tlm;

namespace {

const QByteArray kStartDesign = "NoneScr=true\r\nVideoPosX=0\r\nVideoPosY=0\r\nHSize=320\r\n"
                                "VSize=240\r\nPos=3\r\nVideoFile=\r\nVideoScr=false\r\n"
                                "ImageWidth=0\r\nImageHeight=0\r\nImageFile=\r\nImageScr=false\r\n"
                                "MaskLoaded=false\r\nMaskFile=\r\nBgEnabled=false\r\n"
                                "BgImgCount=0\r\nEffect=0\r\nSpeedFg=100\r\nHStepFg=1\r\n"
                                "VStepFg=1\r\nDiaMeterX=80\r\nDiaMeterY=80\r\n"
                                "CircleCenterNo=1\r\nCircleCenterEnabled=false\r\n"
                                "ElipseEnabled=false\r\nAudioEnabled=false\r\nAudioNo=0\r\n";

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runProgram(const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TESSALOOM_EXECUTABLE), args);
    Run r;
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = "did not finish: " + p.errorString().toLocal8Bit();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The lines the program itself printed as message boxes, without toolkit chatter.
QList<QByteArray> boxLines(const QByteArray& err)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : err.split('\n'))
        if (line.startsWith("Tessaloom "))
            lines << line;
    return lines;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listOfTheStartDesign();
    void listIsNormalised();
    void listReportsMissingInteger();
    void listReportsMissingFile();
    void workingCopyNeitherReadNorWritten();
    void runsWithoutDisplay();
    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void designerRejectsUnknownOption();

private:
    test::TestEnvironment m_env;
};

void TestCli::listOfTheStartDesign()
{
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(test::writeFile(design, kStartDesign));
    const Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, kStartDesign);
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
    expected.replace("HSize=320", "HSize=640");
    QCOMPARE(r.out, expected);
}

void TestCli::listReportsMissingInteger()
{
    QByteArray source = kStartDesign;
    source.replace("HSize=320\r\n", "");
    const QString design = m_env.file(QStringLiteral("nohsize.tlm"));
    QVERIFY(test::writeFile(design, source));
    const Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(boxLines(r.err), QList<QByteArray>{"Tessaloom 1.3: '' is not a valid integer value."});
}

void TestCli::listReportsMissingFile()
{
    const QString design = m_env.file(QStringLiteral("absent.tlm"));
    const Run r = runProgram({QStringLiteral("list"), design});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(boxLines(r.err),
             QList<QByteArray>{"Tessaloom 1.3: Cannot open file " + design.toLocal8Bit() + '.'});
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
    other.replace("HSize=320", "HSize=999");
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const Run r = runProgram({QStringLiteral("list"), design}, env);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, kStartDesign);
}

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addRow("list alone") << QStringList{"list"};
    QTest::addRow("build without kind") << QStringList{"build", "a.tlm"};
    QTest::addRow("unknown option") << QStringList{"build", "a.tlm", "--exe", "x"};
    QTest::addRow("setup without name") << QStringList{"build", "a.tlm", "--setup", "x.exe"};
    QTest::addRow("plain zip") << QStringList{"build", "a.tlm", "--zip", "x.zip", "--plain"};
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    const QString out = m_env.file(QStringLiteral("never.out"));
    const Run r = runProgram(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QByteArray());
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
    QCOMPARE(r.err, QByteArray());

    r = runProgram({QStringLiteral("--version")});
    QCOMPARE(r.exitCode, 0);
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

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
