// Our layer over the OS and the rules of when the controls' handlers run.
#include "platform/consoledialogs.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"
#include "platform/ttimer.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace tlm;

class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scrollBarRunsHandlerOnlyOnRealChange();
    void checkBoxRunsHandlerOnStateChange();
    void radioRunsHandlerOnlyWhenItWasUnchecked();
    void comboIndexFromCodeRunsNothing();
    void timerWithIntervalZeroDoesNotRun();
    void timerKeepsCountOnUnchangedWrites();
    void timerTickDoesNotReenter();
    void errorReportAppendsFullStop();
    void filterTranslation_data();
    void filterTranslation();
    void systemDirectoryFollowsEnvironment();
    void dialogsWithoutWindowsAreTheConsoles();
    void installFolderFromSettingOrBundle();
};

// The handler is connected after the value is already 100, so the list starts with the first
// change that follows. Values are read inside the handler, which shows that the bar is already
// clamped when it runs.
void TestPlatform::scrollBarRunsHandlerOnlyOnRealChange()
{
    QScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 300);
    bar.setValue(100);
    QList<int> seen;
    onScrollChange(&bar, this, [&] { seen << bar.value(); });
    bar.setValue(100); // no change
    bar.setValue(500); // clamped to 300
    bar.setValue(-4);  // clamped to 0
    // The value is 0 here, inside the new range, so this adds nothing to the list.
    bar.setMaximum(120);
    bar.setValue(200);  // 120
    bar.setMaximum(60); // range change clamps and runs the handler
    QCOMPARE(seen, (QList<int>{300, 0, 120, 60}));
}

void TestPlatform::checkBoxRunsHandlerOnStateChange()
{
    QCheckBox box;
    int clicks = 0;
    onCheckClick(&box, this, [&] { ++clicks; });
    // A new box is unchecked, so this write changes nothing.
    box.setChecked(false);
    QCOMPARE(clicks, 0);
    box.setChecked(true);
    box.setChecked(true);
    QCOMPARE(clicks, 1);
    // A click toggles the box back to unchecked and must count just like a change from code.
    box.click();
    QCOMPARE(clicks, 2);
    QVERIFY(!box.isChecked());
}

// Two radio buttons with the same parent exclude each other, so checking one unchecks the other.
// Losing the check must not run a handler: otherwise "a" would also appear when b is checked.
void TestPlatform::radioRunsHandlerOnlyWhenItWasUnchecked()
{
    QWidget parent;
    auto* a = new QRadioButton(&parent);
    auto* b = new QRadioButton(&parent);
    a->setChecked(true);
    QStringList runs;
    onRadioClick(a, this, [&] { runs << "a"; });
    onRadioClick(b, this, [&] { runs << "b"; });
    a->setChecked(true);
    QVERIFY(runs.isEmpty());
    b->setChecked(true);
    QVERIFY(!a->isChecked());
    a->setChecked(true);
    QCOMPARE(runs, (QStringList{"b", "a"}));
}

void TestPlatform::comboIndexFromCodeRunsNothing()
{
    QComboBox box;
    box.addItems({"Cut", "Left to Right", "Fade"});
    int changes = 0;
    onComboChange(&box, this, [&] { ++changes; });
    // Qt emits currentIndexChanged for this but not activated, so the handler has to depend on the
    // latter.
    box.setCurrentIndex(2);
    QCOMPARE(changes, 0);
    Q_EMIT box.activated(1); // what a user's choice emits
    QCOMPARE(changes, 1);
}

void TestPlatform::timerWithIntervalZeroDoesNotRun()
{
    TTimer timer;
    int ticks = 0;
    timer.setOnTimer([&] { ++ticks; });
    // Zero stops the timer without touching its enabled state, so the positive interval set
    // further down starts it again with no call to setEnabled.
    timer.setInterval(0);
    QVERIFY(!timer.running());
    // No tick over a span.
    QTest::qWait(30);
    QCOMPARE(ticks, 0);
    timer.setInterval(5);
    QVERIFY(timer.running());
    // Polls while the event loop runs, since ticks are delivered there.
    QTRY_VERIFY(ticks > 0);
    timer.setEnabled(false);
    QVERIFY(!timer.running());
}

void TestPlatform::timerKeepsCountOnUnchangedWrites()
{
    TTimer timer;
    int ticks = 0;
    timer.setOnTimer([&] { ++ticks; });
    timer.setInterval(200);
    QElapsedTimer clock;
    // Eight waits of 40 ms last at least 320 ms, well past the 200 ms interval. If the writes
    // restarted the count, it would never get far beyond 40 ms and no tick would come.
    clock.start();
    // Rewriting the same values must not push the first tick back.
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(40);
        timer.setInterval(200);
        timer.setEnabled(true);
    }
    QVERIFY(ticks >= 1);
    // A real change restarts the count.
    ticks = 0;
    // By the old schedule the next tick would be due at about 400 ms, some 80 ms after the loop,
    // and so inside the 100 ms wait below. With the count restarted at 300 ms, none falls there.
    timer.setInterval(300);
    // No tick over a span shorter than the new interval.
    QTest::qWait(100);
    QCOMPARE(ticks, 0);
}

void TestPlatform::timerTickDoesNotReenter()
{
    ScopedScriptedDialogs dialogs;
    TTimer timer;
    // Off, so the handler runs just from the direct calls to Tick and the counts are exact.
    timer.setEnabled(false);
    int depth = 0;
    int maxDepth = 0;
    int runs = 0;
    // The first run calls Tick from inside itself, and that call must return without running the
    // handler. Then the handler throws. The second outer Tick must still get through, so the mark
    // against re-entry has to be cleared when a handler leaves by an exception; otherwise runs
    // would stay at 1.
    timer.setOnTimer([&] {
        ++depth;
        ++runs;
        maxDepth = std::max(maxDepth, depth);
        if (runs == 1)
            timer.Tick(); // a nested event loop would deliver the next tick here
        // Must come before the throw, or depth would stay raised and the second run would record a
        // depth of 2.
        --depth;
        throw TError(QStringLiteral("Can only modify an image if it contains a bitmap"));
    });
    timer.Tick();
    timer.Tick();
    QCOMPARE(runs, 2);
    QCOMPARE(maxDepth, 1);
    // Each failing tick reaches the error report once.
    QCOMPARE(dialogs->messages().size(), 2);
}

void TestPlatform::errorReportAppendsFullStop()
{
    ScopedScriptedDialogs dialogs;
    // The exception must not leave runHandler; it has to arrive as a single message with the
    // program's title, the stop icon and one button.
    runHandler([] { throwInvalidInteger(QString()); });
    QCOMPARE(dialogs->messages().size(), 1);
    const MessageRequest& m = dialogs->messages().first();
    QCOMPARE(m.text, QStringLiteral("'' is not a valid integer value."));
    QCOMPARE(m.title, QStringLiteral("Tessaloom 1.3"));
    QCOMPARE(m.icon, MsgIcon::Stop);
    QCOMPARE(m.buttons, int(MsgButton::Ok));
}

void TestPlatform::filterTranslation_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    QTest::addRow("one") << "ScreenSaver *.tlm|*.tlm"
                         << "ScreenSaver *.tlm (*.tlm)";
    QTest::addRow("two") << "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid"
                         << "Wav Audio File *.wav (*.wav);;Midi Audio File *.mid (*.mid)";
    QTest::addRow("several patterns") << "Pictures|*.bmp;*.dib"
                                      << "Pictures (*.bmp *.dib)";
    QTest::addRow("description naming a file") << "ScreenSaver Setup Setup.exe|*.exe"
                                               << "ScreenSaver Setup Setup.exe (*.exe)";
}

void TestPlatform::filterTranslation()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(qtFilterFromPlatform(filter), qt);
}

void TestPlatform::systemDirectoryFollowsEnvironment()
{
    test::TestEnvironment env;
    const QString dir = env.path() + QStringLiteral("/fresh/system");
    qputenv("TESSALOOM_SYSTEM_DIR", dir.toLocal8Bit());
    // Only the path: nothing is made until the folder is asked for.
    QCOMPARE(systemDirectoryPath(), dir);
    QVERIFY(!QFileInfo::exists(env.path() + QStringLiteral("/fresh")));
    QCOMPARE(systemDirectory(), dir);
    QVERIFY(QDir(dir).exists());
    QCOMPARE(systemFilePath(QStringLiteral("tlm2.ini")), dir + QStringLiteral("/tlm2.ini"));
}

// A program that installs no dialogs (the command line, a quiet setup) gets
// the console's: boxes on standard error, questions answered No.
void TestPlatform::dialogsWithoutWindowsAreTheConsoles()
{
    std::unique_ptr<Dialogs> installed = setDialogs(nullptr);
    const auto restore = qScopeGuard([&installed] { setDialogs(std::move(installed)); });
    auto* console = dynamic_cast<ConsoleDialogs*>(&dialogs());
    QVERIFY(console);
    QVERIFY(!askYesNo(QStringLiteral("Replace the screensaver?")));
    errorBox(QStringLiteral("It failed."));
    QCOMPARE(console->messageCount(), 2);
}

void TestPlatform::installFolderFromSettingOrBundle()
{
    test::TestEnvironment env;
    // With no setting stored, the reader gives an empty string and the installation folder falls
    // back to the bundled data.
    QCOMPARE(readInstallDirectorySetting(), QString());
    QCOMPARE(installationFolder(), bundledDataDirectory());
    // Reading never creates the settings file.
    QVERIFY(!QFile::exists(env.path() + QStringLiteral("/config/Halvorn/TessaloomSetup.conf")));
    {
        // The inner scope matters: QSettings writes its pending changes when it is destroyed, so
        // the value is on disk before the lookup that follows.
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                    QStringLiteral("TessaloomSetup"));
        s.setValue(QStringLiteral("Install_Directory"), QStringLiteral("/opt/tessaloom"));
    }
    QCOMPARE(installationFolder(), QStringLiteral("/opt/tessaloom"));
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
