// The command line opens a design without any widget: this test runs with a
// QCoreApplication only, where creating a widget or a window aborts, and no
// sound device may be opened.
#include "cli/designopener.h"
#include "design/designlistwriter.h"
#include "design/designopening.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>

using namespace tlm;

// Opens design files through openDesignWithoutWindow() and checks the returned result: whether the
// file was read, how many problems were counted, what the model holds and which messages were
// reported. Input designs are made by patching the start design's text and writing it to the
// shared test environment. Each test that opens a design first sets up scripted dialogs, so
// messages are recorded and can be compared.
class TestCliDesign : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsWithoutGuiApplication();
    void opensEveryKindOfFile();
    void reportsWhatCannotBeOpened();
    void unreadableDesign();

private:
    // Lives as long as the test object, so files written by one test are still there for the next;
    // each test uses its own design name.
    test::TestEnvironment m_env;
};

void TestCliDesign::runsWithoutGuiApplication()
{
    QVERIFY(QCoreApplication::instance());
    // QGuiApplication derives from QCoreApplication, so the cast gives null only when the plain
    // kind is running.
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
}

void TestCliDesign::opensEveryKindOfFile()
{
    const QString logo = test::writeBmp(m_env.file(QStringLiteral("logo.bmp")), 40, 30);
    const QString mask = test::writeBmp(m_env.file(QStringLiteral("mask.bmp")), 40, 30);
    const QString bg = test::writeBmp(m_env.file(QStringLiteral("bg.bmp")), 64, 48, 8);
    const QString wav = test::writeWav(m_env.file(QStringLiteral("tune.wav")), 200);
    const QString mid = test::writeMidi(m_env.file(QStringLiteral("tune.mid")));
    const QString clip = test::writeAvi(m_env.file(QStringLiteral("clip.avi")), 32, 24);
    QByteArray d = test::kStartDesign;
    test::setKey(d, "VideoFile", clip.toLatin1());
    test::setKey(d, "Pos", "1");
    test::setKey(d, "ImageFile", logo.toLatin1());
    test::setKey(d, "ImageWidth", "999");
    test::setKey(d, "MaskLoaded", "true");
    test::setKey(d, "MaskFile", mask.toLatin1());
    d.replace("BgEnabled=false\r\nBgImgCount=0",
              "BgEnabled=true\r\nBgImgSpeed0=10\r\nBgImgTrnTime0=5\r\nBgTranstype0=2\r\n"
              "BgPosX0=0\r\nBgPosY0=0\r\nBgFileName0=" +
                  bg.toLatin1() +
                  "\r\nBgTiled0=false\r\nBgMoved0=false\r\nBgHV0=false\r\nBgImgCount=1");
    d.replace("AudioEnabled=false\r\nAudioNo=0\r\n",
              "AudioEnabled=true\r\nAudioNo=2\r\nAudioFile0=" + mid.toLatin1() +
                  "\r\nTimeBetweenTracks0=2\r\nAudioFile1=" + wav.toLatin1() +
                  "\r\nTimeBetweenTracks1=3\r\n");
    const QString path = m_env.file(QStringLiteral("every.tlm"));
    QVERIFY(test::writeFile(path, d));

    ScopedScriptedDialogs dialogs;
    const std::unique_ptr<OpenedDesign> opened = openDesignWithoutWindow(path);
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messageTexts().join('\n')));
    QVERIFY(opened->read);
    QCOMPARE(opened->problems, 0);
    const TDesignModel& m = opened->model;
    QCOMPARE(m.VideoFile, clip);
    QVERIFY(m.videoLoaded());
    QCOMPARE(m.VideoPosX, 1);
    QCOMPARE(m.ImageWidth, 120);
    QVERIFY(m.LogoLoaded);
    QVERIFY(m.MaskLoaded);
    QCOMPARE(m.BgImgCount, 1);
    QCOMPARE(m.Bg[0].BgImgSpeed, 25);
    QCOMPARE(m.AudioNo, 2);
}

void TestCliDesign::reportsWhatCannotBeOpened()
{
    QByteArray d = test::kStartDesign;
    const QString gone = m_env.file(QStringLiteral("gone.bmp"));
    test::setKey(d, "ImageFile", gone.toLatin1());
    test::setKey(d, "VideoFile", gone.toLatin1());
    const QString path = m_env.file(QStringLiteral("gone.tlm"));
    QVERIFY(test::writeFile(path, d));
    ScopedScriptedDialogs dialogs;
    const std::unique_ptr<OpenedDesign> opened = openDesignWithoutWindow(path);
    QVERIFY(opened->read);
    QCOMPARE(opened->problems, 2);
    QCOMPARE(dialogs->messages().size(), 2);
    QCOMPARE(dialogs->messages()[0].text, QLatin1String(kVideoFailedTitle));
    QCOMPARE(dialogs->messages()[1].text, QLatin1String(kOpenedLogoFailedTitle));
    QVERIFY(opened->model.VideoFile.isEmpty());
    QCOMPARE(opened->model.ImageFile, gone);
}

void TestCliDesign::unreadableDesign()
{
    ScopedScriptedDialogs dialogs;
    const std::unique_ptr<OpenedDesign> opened =
        openDesignWithoutWindow(m_env.file(QStringLiteral("absent.tlm")));
    // A result object comes back even for a missing file; the read flag tells the cases apart, and
    // the failure counts as one problem.
    QVERIFY(!opened->read);
    QCOMPARE(opened->problems, 1);
    QCOMPARE(dialogs->messages().size(), 1);
    QVERIFY(dialogs->messages()[0].text.startsWith(QLatin1String("Cannot open file")));
}

// QCoreApplication, not QGuiApplication: a widget here would abort the run.
QTEST_GUILESS_MAIN(TestCliDesign)
#include "tst_clidesign.moc"
