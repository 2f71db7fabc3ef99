// The idle watcher ("--on-idle MIN"): one per user, the newest winning; it
// shows the screensaver full screen when the session has been idle, for as
// long as no input ends it, and again at the next idle; never while an
// application inhibits idle; it leaves the work to XScreenSaver when that
// runs, and says why when it cannot watch at all. Sessions: X11 (Xvfb),
// GNOME (headless mutter) and a compositor with ext-idle-notify-v1
// (headless kwin_wayland). TESSALOOM_IDLE_SECONDS shortens the minutes.

#include "engine/commandline.h"
#include "engine/waylandidle.h"
#include "platform/idlewatcherlock.h"
#include "tests/sessionfixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace tlm;
using namespace tlm::engine;
using namespace tlm::test;

namespace {

// The session manager's inhibitors as a test sets them.
class TFakeSessionManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public:
    bool idleInhibited = false;
    int asked = 0;

public Q_SLOTS:
    bool IsInhibited(uint flags)
    {
        ++asked;
        return (flags & 8) && idleInhibited;
    }

Q_SIGNALS:
    void InhibitorRemoved(const QDBusObjectPath& inhibitor);
};

// The process holding the watcher's lock in `runtime`, or 0.
pid_t lockHolder(const QString& runtime)
{
    return pid_t(idleWatcherLockHolder(runtime + QStringLiteral("/tessaloom-on-idle.lock")));
}

// The processes `pid` started.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    QFile f(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& n : f.readAll().simplified().split(' '))
            if (!n.isEmpty())
                children << n.toLongLong();
    return children;
}

// Full-screen windows on an X server of `size`.
int fullScreenWindows(const TXvfbSession& x, QSize size)
{
    int n = 0;
    for (const QRect& r : x.shownWindows())
        n += r.size() == size;
    return n;
}

// A watcher run, ended with the test.
class TWatcher {
public:
    ~TWatcher() { endProcess(process); }

    void start(const QString& scr, QProcessEnvironment e, int idleSeconds)
    {
        e.insert(QStringLiteral("TESSALOOM_IDLE_SECONDS"), QString::number(idleSeconds));
        process.setProcessEnvironment(e);
        process.start(scr,
                      {QStringLiteral("--on-idle"), QStringLiteral("1"), QStringLiteral("--mute")});
        QVERIFY(process.waitForStarted(10000));
    }

    // All it (and the screensavers it started) printed so far.
    QByteArray log()
    {
        m_log += process.readAllStandardError();
        return m_log;
    }

    QProcess process;

private:
    QByteArray m_log;
};

} // namespace

class TestIdleWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onIdleArguments_data();
    void onIdleArguments();
    void protocolTables();
    void cannotWatch_data();
    void cannotWatch();
    void xwaylandIsNotWatched();
    void x11IdleShowsSaverUntilInput();
    void x11DisabledScreenSaverKeepsItAway();
    void xscreensaverTakesOver();
    void newestWatcherWins();
    void watcherHoldsNoWidgetsNorMedia();
    void gnomeIdleMonitor();
    void gnomeInhibitor();
    void extIdleNotify();
};

void TestIdleWatch::onIdleArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("minutes");
    QTest::addRow("5 minutes") << QStringList{"--on-idle", "5"} << true << 5;
    QTest::addRow("container and mute")
        << QStringList{"s.scr", "--on-idle", "1440", "--mute"} << true << 1440;
    QTest::addRow("no minutes") << QStringList{"--on-idle"} << false << 0;
    QTest::addRow("zero") << QStringList{"--on-idle", "0"} << false << 0;
    QTest::addRow("over a day") << QStringList{"--on-idle", "1441"} << false << 0;
    QTest::addRow("not a number") << QStringList{"--on-idle", "5m"} << false << 0;
    QTest::addRow("negative") << QStringList{"--on-idle", "-5"} << false << 0;
}

void TestIdleWatch::onIdleArguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(int, minutes);
    const ParsedCommandLine parsed = parseCommandLine(args);
    QCOMPARE(parsed.ok, ok);
    if (!ok) {
        QVERIFY(parsed.error.startsWith(QLatin1String("--on-idle needs a number of minutes")));
        return;
    }
    QCOMPARE(parsed.options.mode, RunMode::OnIdle);
    QCOMPARE(parsed.options.idleMinutes, minutes);
}

// The hand-written protocol tables say what the protocol's XML says, for
// every version both know: the tables may know a version the installed XML
// does not have yet, and the other way round.
void TestIdleWatch::protocolTables()
{
#if defined(TESSALOOM_WAYLAND_PROTOCOLS_DIR)
    QFile xml(QStringLiteral(TESSALOOM_WAYLAND_PROTOCOLS_DIR
                             "/staging/ext-idle-notify/ext-idle-notify-v1.xml"));
    if (!xml.open(QIODevice::ReadOnly))
        QSKIP("ext-idle-notify-v1.xml is missing (Debian package wayland-protocols)");
    QStringList described;
    QHash<QString, int> xmlVersions;
    QXmlStreamReader r(&xml);
    QString interface, since, kind, name, signature;
    auto flush = [&] {
        if (!name.isEmpty())
            described
                << QStringLiteral("%1 %2 %3 %4 %5").arg(interface, since, kind, name, signature);
        name.clear();
        signature.clear();
    };
    static const QHash<QString, QString> letters{{"int", "i"},    {"uint", "u"},   {"fixed", "f"},
                                                 {"string", "s"}, {"object", "o"}, {"new_id", "n"},
                                                 {"array", "a"},  {"fd", "h"}};
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QStringView element = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (element == u"interface") {
            flush();
            interface = a.value(QLatin1String("name")).toString();
            xmlVersions.insert(interface, a.value(QLatin1String("version")).toInt());
        } else if (element == u"request" || element == u"event") {
            flush();
            kind = element.toString();
            name = a.value(QLatin1String("name")).toString();
            since = a.hasAttribute(QLatin1String("since"))
                        ? a.value(QLatin1String("since")).toString()
                        : QStringLiteral("1");
        } else if (element == u"arg") {
            if (a.value(QLatin1String("allow-null")) == QLatin1String("true"))
                signature += QLatin1Char('?');
            signature += letters.value(a.value(QLatin1String("type")).toString(), "?");
        }
    }
    flush();
    QVERIFY(!r.hasError());

    // The interfaces are the same; their messages up to the older version.
    const QHash<QString, int> known = TWaylandIdle::protocolVersions();
    QCOMPARE(QSet<QString>(known.keyBegin(), known.keyEnd()),
             QSet<QString>(xmlVersions.keyBegin(), xmlVersions.keyEnd()));
    auto common = [&](const QStringList& lines) {
        QStringList kept;
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.at(1).toInt() <= std::min(known.value(f.at(0)), xmlVersions.value(f.at(0))))
                kept << line;
        }
        return kept;
    };
    const QStringList tables = TWaylandIdle::protocolMessages();
    QCOMPARE(common(tables), common(described));
    // Version 1's five messages at least.
    QVERIFY2(common(described).size() >= 5, qPrintable(described.join(QLatin1Char('\n'))));
    // What the tables know beyond the XML is newer than it, not a mistake.
    for (const QString& line : tables) {
        const QStringList f = line.split(QLatin1Char(' '));
        QVERIFY2(described.contains(line) || f.at(1).toInt() > xmlVersions.value(f.at(0)),
                 qPrintable(line));
    }
#else
    QSKIP("wayland-protocols is not installed (Debian package wayland-protocols)");
#endif
}

void TestIdleWatch::cannotWatch_data()
{
    QTest::addColumn<bool>("container");
    QTest::addColumn<QStringList>("said");
    QTest::addRow("no session to watch")
        << true
        << QStringList{"cannot watch for idle: XScreenSaver is not running", "no session bus",
                       "no Wayland display", "no X display"};
    QTest::addRow("not a container") << false << QStringList{"not a screensaver container"};
}

// Once, on standard error, and with exit status 1.
void TestIdleWatch::cannotWatch()
{
    QFETCH(bool, container);
    QFETCH(QStringList, said);
    TestEnvironment env;
    // A saver on its own, or the engine on a file that is no container.
    QString program = engineTemplatePath();
    QStringList args{env.file(QStringLiteral("other.scr"))};
    QVERIFY(writeFile(args.front(), QByteArray(600000, 'x')));
    if (container) {
        program = buildRedSaver(env);
        args.clear();
    }
    args << QStringLiteral("--on-idle") << QStringLiteral("1");
    const EngineResult r = runEngineIn(program, args, sessionEnvironment(env), 20000);
    QVERIFY2(r.exitCode == 1 && !r.crashed, runReport(r).constData());
    QCOMPARE(r.err.count('\n'), 1);
    for (const QString& s : said)
        QVERIFY2(r.err.contains(s.toUtf8()), r.err.constData());
    QCOMPARE(lockHolder(env.file(QStringLiteral("runtime"))), pid_t(0));
}

// In a Wayland session the X server (Xwayland) sees only X clients' input.
void TestIdleWatch::xwaylandIsNotWatched()
{
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(640, 480)));
    TestEnvironment env;
    QProcessEnvironment e = x.environment(env);
    e.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("no-such-wayland-display"));
    const EngineResult r = runEngineIn(
        buildRedSaver(env), {QStringLiteral("--on-idle"), QStringLiteral("1")}, e, 20000);
    QVERIFY2(r.exitCode == 1 && !r.crashed, runReport(r).constData());
    QVERIFY2(r.err.contains("cannot connect to the Wayland display") &&
                 r.err.contains("the X server of a Wayland session does not see its input"),
             r.err.constData());
}

void TestIdleWatch::x11IdleShowsSaverUntilInput()
{
    if (!haveTool("xdotool"))
        QSKIP("xdotool is not installed (Debian package xdotool)");
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(800, 600)));
    TestEnvironment env;
    const QProcessEnvironment e = x.environment(env);
    TWatcher watcher;
    watcher.start(buildRedSaver(env), e, 2);
    for (int round = 0; round < 2; ++round) {
        // Idle: the screensaver shows, full screen, as a process of its own.
        QTRY_COMPARE_WITH_TIMEOUT(fullScreenWindows(x, QSize(800, 600)), 1, 30000);
        const QList<qint64> savers = childrenOf(watcher.process.processId());
        QCOMPARE(savers.size(), 1);
        // Input ends it; the watcher stays.
        QVERIFY(
            movePointerUntil(e, 200, [&x] { return fullScreenWindows(x, QSize(800, 600)) == 0; }));
        QTRY_VERIFY_WITH_TIMEOUT(childrenOf(watcher.process.processId()).isEmpty(), 20000);
        QVERIFY2(watcher.process.state() == QProcess::Running, watcher.log().constData());
    }
}

// With the server's screen saver off (as "xdg-screensaver suspend" leaves
// it outside a desktop) nothing starts; switched on again, the saver shows.
void TestIdleWatch::x11DisabledScreenSaverKeepsItAway()
{
    if (!haveTool("xset"))
        QSKIP("xset is not installed (Debian package x11-xserver-utils)");
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(640, 480)));
    TestEnvironment env;
    const QProcessEnvironment e = x.environment(env);
    QCOMPARE(runTool(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("off")}, e), 0);
    TWatcher watcher;
    watcher.start(buildRedSaver(env), e, 1);
    // Several idle periods pass.
    QTest::qWait(4000);
    QCOMPARE(fullScreenWindows(x, QSize(640, 480)), 0);
    QVERIFY(childrenOf(watcher.process.processId()).isEmpty());
    QCOMPARE(runTool(QStringLiteral("xset"), {QStringLiteral("s"), QStringLiteral("600")}, e), 0);
    QTRY_COMPARE_WITH_TIMEOUT(fullScreenWindows(x, QSize(640, 480)), 1, 30000);
}

// XScreenSaver, when it runs, starts screensavers itself: the watcher
// leaves the session to it.
void TestIdleWatch::xscreensaverTakesOver()
{
    if (!haveTool("xscreensaver") || !haveTool("xscreensaver-command"))
        QSKIP("XScreenSaver is not installed (Debian package xscreensaver)");
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(640, 480)));
    TestEnvironment env;
    QProcessEnvironment e = x.environment(env);
    e.insert(QStringLiteral("HOME"), env.path());
    QProcess xscreensaver;
    xscreensaver.setProcessEnvironment(e);
    xscreensaver.start(QStringLiteral("xscreensaver"), {QStringLiteral("-no-splash")});
    QVERIFY(xscreensaver.waitForStarted(10000));
    const QStringList version{QStringLiteral("-version")};
    QTRY_COMPARE_WITH_TIMEOUT(runTool(QStringLiteral("xscreensaver-command"), version, e), 0,
                              20000);

    const QString scr = buildRedSaver(env);
    const EngineResult r =
        runEngineIn(scr, {QStringLiteral("--on-idle"), QStringLiteral("1")}, e, 20000);
    QVERIFY2(r.exitCode == 0 && !r.crashed && r.err.isEmpty(), runReport(r).constData());

    // Without it, the same session is watched.
    endProcess(xscreensaver);
    QTRY_VERIFY_WITH_TIMEOUT(runTool(QStringLiteral("xscreensaver-command"), version, e) != 0,
                             20000);
    TWatcher watcher;
    watcher.start(scr, e, 3600);
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(env.file(QStringLiteral("runtime"))),
                              pid_t(watcher.process.processId()), 20000);
}

void TestIdleWatch::newestWatcherWins()
{
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(640, 480)));
    TestEnvironment env;
    const QString scr = buildRedSaver(env);
    const QString runtime = env.file(QStringLiteral("runtime"));
    TWatcher first;
    first.start(scr, x.environment(env), 3600);
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(runtime), pid_t(first.process.processId()), 20000);
    TWatcher second;
    second.start(scr, x.environment(env), 3600);
    QVERIFY(first.process.waitForFinished(20000));
    QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(first.process.exitCode(), int(SIGTERM));
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(runtime), pid_t(second.process.processId()), 20000);
    QCOMPARE(second.process.state(), QProcess::Running);
}

// While it waits, the watcher is a program of Qt Core and D-Bus alone.
void TestIdleWatch::watcherHoldsNoWidgetsNorMedia()
{
    TXvfbSession x;
    TLM_SKIP_UNLESS_STARTED(x.start(QSize(640, 480)));
    TestEnvironment env;
    TWatcher watcher;
    watcher.start(buildRedSaver(env), x.environment(env), 3600);
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(env.file(QStringLiteral("runtime"))),
                              pid_t(watcher.process.processId()), 20000);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(watcher.process.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt6Core.so"));
    for (const char* library : {"libQt6Widgets.so", "libQt6Gui.so", "libgstreamer-1.0.so"})
        QVERIFY2(!mapped.contains(library), library);
}

// The session bus's GNOME idle monitor, ready.
static bool waitForIdleMonitor(const TWaylandSession& w, const QString& connectionName)
{
    QDBusConnection bus = QDBusConnection::connectToBus(w.busAddress(), connectionName);
    return QTest::qWaitFor(
        [&] {
            return bus.isConnected() && bus.interface()->isServiceRegistered(
                                            QStringLiteral("org.gnome.Mutter.IdleMonitor"));
        },
        20000);
}

// GNOME: the idle watch starts the screensaver as a Wayland client, full
// screen on each of the two monitors, until input.
void TestIdleWatch::gnomeIdleMonitor()
{
    TestEnvironment env;
    TWaylandSession w;
    TLM_SKIP_UNLESS_STARTED(w.startMutter(env, {QSize(1280, 720), QSize(800, 600)}));
    QVERIFY2(waitForIdleMonitor(w, QStringLiteral("monitor")), w.log().constData());
    QProcessEnvironment e = w.environment(env);
    e.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    TWatcher watcher;
    watcher.start(buildRedSaver(env), e, 1);
    QTRY_VERIFY2_WITH_TIMEOUT(fullScreenOutputs(watcher.log()).size() == 2,
                              watcher.log().right(2000).constData(), 30000);
    QCOMPARE(childrenOf(watcher.process.processId()).size(), 1);

    // Pointer input, given through the compositor's remote desktop: the
    // screensaver ends and the watcher goes on; the next idle shows it again.
    QDBusConnection bus(QStringLiteral("monitor"));
    const QDBusReply<QDBusObjectPath> session = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
        QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
        QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession")));
    if (!session.isValid())
        QSKIP("this mutter offers no remote desktop to give input through");
    auto sessionCall = [&](const QString& method) {
        return QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), session.value().path(),
            QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
    };
    QCOMPARE(bus.call(sessionCall(QStringLiteral("Start"))).type(), QDBusMessage::ReplyMessage);
    QDBusMessage move = sessionCall(QStringLiteral("NotifyPointerMotionRelative"));
    move << 40.0 << 30.0;
    QCOMPARE(bus.call(move).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(childrenOf(watcher.process.processId()).isEmpty(), 20000);
    QCOMPARE(watcher.process.state(), QProcess::Running);
    const qsizetype shown = fullScreenRequests(watcher.log()).size();
    QTRY_VERIFY2_WITH_TIMEOUT(fullScreenRequests(watcher.log()).size() >= shown + 2,
                              watcher.log().right(2000).constData(), 30000);
    QCOMPARE(childrenOf(watcher.process.processId()).size(), 1);
}

// An application inhibiting idle keeps the screensaver away until it stops.
void TestIdleWatch::gnomeInhibitor()
{
    TestEnvironment env;
    TWaylandSession w;
    TLM_SKIP_UNLESS_STARTED(w.startMutter(env, {QSize(1024, 768)}));
    QVERIFY2(waitForIdleMonitor(w, QStringLiteral("inhibitor")), w.log().constData());
    QDBusConnection bus(QStringLiteral("inhibitor"));
    qRegisterMetaType<QDBusObjectPath>();
    TFakeSessionManager manager;
    manager.idleInhibited = true;
    QVERIFY(
        bus.registerObject(QStringLiteral("/org/gnome/SessionManager"), &manager,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(bus.registerService(QStringLiteral("org.gnome.SessionManager")));

    QProcessEnvironment e = w.environment(env);
    e.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    TWatcher watcher;
    watcher.start(buildRedSaver(env), e, 1);
    // Idle came and was held back.
    QTRY_VERIFY_WITH_TIMEOUT(manager.asked > 0, 30000);
    QTest::qWait(2000);
    QVERIFY(fullScreenOutputs(watcher.log()).empty());
    QVERIFY(childrenOf(watcher.process.processId()).isEmpty());

    manager.idleInhibited = false;
    Q_EMIT manager.InhibitorRemoved(
        QDBusObjectPath(QStringLiteral("/org/gnome/SessionManager/Inhibitor1")));
    QTRY_VERIFY2_WITH_TIMEOUT(fullScreenOutputs(watcher.log()).size() == 1,
                              watcher.log().right(2000).constData(), 30000);
}

// KDE Plasma's compositor: no GNOME idle monitor, ext-idle-notify-v1.
void TestIdleWatch::extIdleNotify()
{
    TestEnvironment env;
    TWaylandSession w;
    TLM_SKIP_UNLESS_STARTED(w.startKwin(env, QSize(1280, 720)));
    QProcessEnvironment e = w.environment(env);
    e.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    TWatcher watcher;
    watcher.start(buildRedSaver(env), e, 1);
    QTRY_VERIFY2_WITH_TIMEOUT(logNamesObject(watcher.log(), "ext_idle_notifier_v1") &&
                                  watcher.log().contains(".idled()") &&
                                  fullScreenOutputs(watcher.log()).size() == 1,
                              (watcher.log().right(2000) + w.log().right(1000)).constData(), 30000);
    // It bound the version the compositor offers, up to the newest it knows.
    const QString log = QString::fromUtf8(watcher.log());
    static const QRegularExpression offered(
        QStringLiteral("wl_registry[@#]\\d+\\.global\\(\\d+, \"ext_idle_notifier_v1\", (\\d+)\\)"));
    static const QRegularExpression bound(
        QStringLiteral("-> wl_registry[@#]\\d+\\.bind\\(\\d+, \"ext_idle_notifier_v1\", (\\d+),"));
    const QRegularExpressionMatch offer = offered.match(log);
    QVERIFY2(offer.hasMatch(), qPrintable(log.left(4000)));
    // Version 2 is the newest the engine knows.
    const int expected = std::min(offer.captured(1).toInt(), 2);
    int binds = 0;
    for (auto it = bound.globalMatch(log); it.hasNext(); ++binds)
        QCOMPARE(it.next().captured(1).toInt(), expected);
    QCOMPARE(binds, 1);
}

QTEST_GUILESS_MAIN(TestIdleWatch)
#include "tst_idlewatch.moc"
