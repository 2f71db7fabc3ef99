// The designer opens a design by the same rules as the command line, from
// where its controls stand.
#include "app/configform.h"
#include "design/designfilechecks.h"
#include "design/designopening.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QTest>

using namespace tlm;

class TestDesignerOpening : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshControlsAreTheCommandLines();
    void laterDesignStartsFromTheControlsLeft_data();
    void laterDesignStartsFromTheControlsLeft();
    // Decides whether the designer loads the media libraries ahead.
    void mediaNeededAhead_data();
    void mediaNeededAhead();

private:
    // Shared by all tests of the class, because a data function already writes a sound file here
    // that the test body needs later.
    test::TestEnvironment m_env;
};

void TestDesignerOpening::mediaNeededAhead_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<bool>("needed");
    QTest::addColumn<QString>("clip"); // opened ahead of its check
    auto with = [](const char* from, const char* to) {
        QByteArray d = test::kStartDesign;
        d.replace(from, to);
        return d;
    };
    auto withClip = [] {
        QByteArray d = test::kStartDesign;
        test::setKey(d, "VideoFile", "clip.avi");
        return d;
    };
    QTest::addRow("start design") << test::kStartDesign << false << QString();
    QTest::addRow("a clip") << withClip() << true << "clip.avi";
    QTest::addRow("sounds") << with("AudioEnabled=false\r\nAudioNo=0\r\n",
                                    "AudioEnabled=true\r\nAudioNo=1\r\nAudioFile0=a.wav\r\n")
                            << true << QString();
    // Tracks of a disabled playlist are neither read nor measured.
    QTest::addRow("sounds disabled")
        << with("AudioEnabled=false\r\nAudioNo=0\r\n",
                "AudioEnabled=false\r\nAudioNo=1\r\nAudioFile0=a.wav\r\n")
        << false << QString();
    // The clip comes before the value that stops the reader.
    QTest::addRow("a clip, then a bad number") << [&] {
        QByteArray d = withClip();
        test::setKey(d, "SpeedFg", "fast");
        return d;
    }() << true << "clip.avi";
    QTest::addRow("not a design") << QByteArray("\x00\x01 binary") << false << QString();
}

void TestDesignerOpening::mediaNeededAhead()
{
    QFETCH(QByteArray, design);
    QFETCH(bool, needed);
    QFETCH(QString, clip);
    const QString path = m_env.file(QStringLiteral("ahead.tlm"));
    QVERIFY(test::writeFile(path, design));
    QCOMPARE(openingNeedsMediaModule(path), needed);
    QCOMPARE(openingMedia(path).needsModule, needed);
    QCOMPARE(openingMedia(path).clip, clip);
    QVERIFY(!openingNeedsMediaModule(m_env.file(QStringLiteral("missing.tlm"))));
}

// A new form's controls must agree with a default OpeningControls, member by member. If a
// control's initial value changes on one side only, the designer and the command line would start
// the same design from different values. A member added to the structure needs its own line here.
void TestDesignerOpening::freshControlsAreTheCommandLines()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const OpeningControls shown = form.openingControls();
    const OpeningControls fresh;
    QCOMPARE(shown.timeBetweenTracks, fresh.timeBetweenTracks);
    QCOMPARE(shown.floatSpeed, fresh.floatSpeed);
    QCOMPARE(shown.floatStepX, fresh.floatStepX);
    QCOMPARE(shown.floatStepY, fresh.floatStepY);
    QCOMPARE(shown.circleSpeed, fresh.circleSpeed);
    QCOMPARE(shown.circleDiameterX, fresh.circleDiameterX);
    QCOMPARE(shown.circleDiameterY, fresh.circleDiameterY);
    QCOMPARE(shown.circleNo, fresh.circleNo);
    QCOMPARE(shown.ellipse, fresh.ellipse);
    QCOMPARE(shown.bgSpeed, fresh.bgSpeed);
    QCOMPARE(shown.bgDisplayTime, fresh.bgDisplayTime);
    QCOMPARE(shown.bgPosX, fresh.bgPosX);
    QCOMPARE(shown.bgPosY, fresh.bgPosY);
    QCOMPARE(int(shown.checkedType), int(fresh.checkedType));
    QCOMPARE(shown.videoPanel, fresh.videoPanel);
}

void TestDesignerOpening::laterDesignStartsFromTheControlsLeft_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString wav = test::writeWav(m_env.file(QStringLiteral("tune.wav")), 200);
    const QByteArray sound = "AudioEnabled=true\r\nAudioNo=1\r\nAudioFile0=" + wav.toLatin1() +
                             "\r\nTimeBetweenTracks0=";
    auto withPause = [&sound](const char* pause) {
        QByteArray d = test::kStartDesign;
        d.replace("AudioEnabled=false\r\nAudioNo=0\r\n", sound + pause + "\r\n");
        return d;
    };
    // The pause bar stands at its end after the first design, so the second
    // design's longer pause does not move it and is kept as stored.
    QTest::addRow("pause kept") << withPause("900") << withPause("700") << "TimeBetweenTracks0"
                                << "700";
    QTest::addRow("pause clamped") << withPause("100") << withPause("700") << "TimeBetweenTracks0"
                                   << "500";
    QByteArray circle = test::kStartDesign;
    test::setKey(circle, "Effect", "3");
    QByteArray wide = circle;
    test::setKey(wide, "DiaMeterX", "900");
    QByteArray wider = circle;
    test::setKey(wider, "DiaMeterX", "950");
    QTest::addRow("diameter kept") << wide << wider << "DiaMeterX"
                                   << "950";
    QTest::addRow("diameter clamped") << circle << wider << "DiaMeterX"
                                      << "200";
}

// Opens two designs one after the other in the same form, so the second meets the controls as the
// first left them. The expected value is looked up in the list built from the form afterwards, not
// in the second file.
void TestDesignerOpening::laterDesignStartsFromTheControlsLeft()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString first = m_env.file(QStringLiteral("first.tlm"));
    const QString second = m_env.file(QStringLiteral("second.tlm"));
    QVERIFY(test::writeFile(first, from));
    QVERIFY(test::writeFile(second, to));
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.prepareDesignList();
    form.openDesignFile(first);
    form.openDesignFile(second);
    // A message would mean that one of the openings was refused, and the value checked below would
    // then say nothing about the controls. The texts are printed on failure.
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messageTexts().join('\n')));
    form.CreateFileList();
    QCOMPARE(form.designList().value(key), expected);
}

QTEST_MAIN(TestDesignerOpening)
#include "tst_designeropening.moc"
