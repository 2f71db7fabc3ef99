// "/s" covers every monitor: one full-screen window on each, on an X server
// split into RandR monitors and on a Wayland compositor with two outputs,
// and input on any monitor ends them all.

#include "tests/sessionfixture.h"

#include <QtTest>

using namespace tlm;
using namespace tlm::test;

class TestEngineMonitors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void x11Monitors_data();
    void x11Monitors();
    void waylandOutputs();
};

void TestEngineMonitors::x11Monitors_data()
{
    QTest::addColumn<int>("inputX");
    QTest::addRow("input on the left monitor") << 200;
    QTest::addRow("input on the right monitor") << 840;
}

void TestEngineMonitors::x11Monitors()
{
    QFETCH(int, inputX);
    if (!haveTool("xrandr") || !haveTool("xdotool"))
        QSKIP("xrandr and xdotool are needed (Debian packages x11-xserver-utils, xdotool)");
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(1280, 480)));
    TestEnvironment env;
    const QProcessEnvironment e = x.environment(env);
    // Two monitors side by side on the one screen.
    QCOMPARE(runTool(QStringLiteral("xrandr"),
                     {QStringLiteral("--setmonitor"), QStringLiteral("left"),
                      QStringLiteral("640/169x480/127+0+0"), QStringLiteral("none")},
                     e),
             0);
    QCOMPARE(runTool(QStringLiteral("xrandr"),
                     {QStringLiteral("--setmonitor"), QStringLiteral("right"),
                      QStringLiteral("640/169x480/127+640+0"), QStringLiteral("none")},
                     e),
             0);
    const QString scr = buildRedSaver(env);
    QProcess saver;
    saver.setProcessEnvironment(e);
    saver.start(scr, {QStringLiteral("/s"), QStringLiteral("--mute")});
    QVERIFY(saver.waitForStarted(10000));

    auto fullScreen = [&x] {
        std::set<std::pair<int, int>> at;
        for (const QRect& r : x.shownWindows())
            if (r.size() == QSize(640, 480))
                at.insert({r.x(), r.y()});
        return at;
    };
    const std::set<std::pair<int, int>> both{{0, 0}, {640, 0}};
    QTRY_COMPARE_WITH_TIMEOUT(fullScreen(), both, 20000);

    // A move well over the threshold on one monitor ends the run.
    QVERIFY2(
        movePointerUntil(e, inputX, [&saver] { return saver.state() == QProcess::NotRunning; }),
        saver.readAllStandardError().constData());
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY(fullScreen().empty());
}

void TestEngineMonitors::waylandOutputs()
{
    TestEnvironment env;
    TWaylandSession w;
    TLM_SKIP_UNLESS_STARTED(w.startMutter(env, {QSize(1280, 720), QSize(1024, 768)}));
    const QString scr = buildRedSaver(env);
    QProcessEnvironment e = w.environment(env);
    e.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    QProcess saver;
    saver.setProcessEnvironment(e);
    saver.start(scr, {QStringLiteral("/s"), QStringLiteral("--mute")});
    QVERIFY(saver.waitForStarted(10000));
    QByteArray log;
    // Full screen on each output, and the compositor gives each its size.
    QTRY_VERIFY_WITH_TIMEOUT(
        (log += saver.readAllStandardError(),
         fullScreenOutputs(log).size() == 2 && logNamesObject(log, "xdg_toplevel") &&
             log.contains(".configure(1280, 720,") && log.contains(".configure(1024, 768,")),
        20000);
    QCOMPARE(saver.state(), QProcess::Running);
    saver.terminate();
    QVERIFY(saver.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(TestEngineMonitors)
#include "tst_enginemonitors.moc"
