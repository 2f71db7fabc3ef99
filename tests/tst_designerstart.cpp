// The designer's start: the window shows first, then the working copy and a
// design named on the command line are opened, in that order, with the
// same messages as before.
#include "app/configform.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QProcess>
#include <QTest>

using namespace tlm;

namespace {
QByteArray startDesignWith(const QByteArray& key, const QByteArray& value)
{
    QByteArray design = test::kStartDesign;
    test::setKey(design, key, value);
    return design;
}
} // namespace

class TestDesignerStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deferredFormShowLeavesTheWorkingCopyToTheCaller();
    void workingCopyThenArgumentOnceTheWindowShows();
};

void TestDesignerStart::deferredFormShowLeavesTheWorkingCopyToTheCaller()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    QVERIFY(test::writeFile(env.systemDir() + QStringLiteral("/tlm2.ini"),
                            startDesignWith("HSize", "640")));
    TConfigForm form;
    form.deferFormShow();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.formShown());
    QCOMPARE(form.model().HSize, 320);
    form.FormShow();
    QVERIFY(form.formShown());
    QCOMPARE(form.model().HSize, 640);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestDesignerStart::workingCopyThenArgumentOnceTheWindowShows()
{
    test::TestEnvironment env;
    // The working copy names a clip that is no video; the design named on
    // the command line, a background picture that is not there.
    const QString clip = env.file(QStringLiteral("broken.avi"));
    QVERIFY(test::writeFile(clip, "not a video"));
    const QString workingCopy = env.systemDir() + QStringLiteral("/tlm2.ini");
    QVERIFY(test::writeFile(workingCopy, startDesignWith("VideoFile", clip.toLocal8Bit())));
    QByteArray design = test::kStartDesign;
    const QByteArray noPictures = "BgEnabled=false\r\nBgImgCount=0\r\n";
    QVERIFY(design.contains(noPictures));
    design.replace(noPictures, "BgEnabled=true\r\nBgImgSpeed0=10\r\nBgImgTrnTime0=5\r\n"
                               "BgTranstype0=0\r\nBgPosX0=0\r\nBgPosY0=0\r\nBgFileName0=" +
                                   env.file(QStringLiteral("gone.bmp")).toLocal8Bit() +
                                   "\r\nBgTiled0=false\r\nBgMoved0=false\r\nBgHV0=false\r\n"
                                   "BgImgCount=1\r\n");
    const QString designFile = env.file(QStringLiteral("design.tlm"));
    QVERIFY(test::writeFile(designFile, design));

    QProcess p;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    p.setProcessEnvironment(penv);
    p.start(QStringLiteral(TESSALOOM_EXECUTABLE), {designFile});
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, err.constData());
    const qsizetype video = err.indexOf("Tessaloom Error: Video file is missing or off wrong type");
    const qsizetype picture = err.indexOf("Tessaloom Error: ImageFile missing or wrong type");
    QVERIFY2(video >= 0 && picture > video, err.constData());
    QCOMPARE(err.count("Tessaloom Error"), 2);
    // "&Exit" wrote the design opened last, its missing picture dropped.
    const QByteArray written = test::readFile(workingCopy);
    QVERIFY2(written.contains("\r\nVideoFile=\r\n"), written.constData());
    QVERIFY2(written.contains("\r\nBgImgCount=0\r\n"), written.constData());
}

QTEST_MAIN(TestDesignerStart)
#include "tst_designerstart.moc"
