#pragma once

// Desktop sessions for the engine's full-screen and idle tests: a private X
// server (Xvfb), optionally split into RandR monitors, and headless Wayland
// compositors (mutter, kwin_wayland) on a session bus of their own.

#include "tests/enginefixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace tlm::test {

inline void endProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000))
        p.kill();
    p.waitForFinished();
}

// A container whose one background is solid red.
inline QString buildRedSaver(const TestEnvironment& env)
{
    TDesignModel m;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName =
        writeBmp(env.file(QStringLiteral("red.bmp")), 8, 8, 24, [](int, int) { return Qt::red; });
    m.Bg[0].BgTiled = true;
    m.Bg[0].BgImgSpeed = 1;
    m.Bg[0].BgImgTrnTime = 1000;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    return scr;
}

// The environment of a program run in a test session: the suite's own,
// without the display, bus and platform it runs the tests with, and a
// runtime folder of the test's (so that the idle watcher's lock is its own).
inline QProcessEnvironment sessionEnvironment(const TestEnvironment& env)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW", "TESSALOOM_IDLE_SECONDS"})
        e.remove(QLatin1String(name));
    const QString runtime = env.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No session bus unless a test starts one.
    e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
             QStringLiteral("unix:path=") + runtime + QStringLiteral("/no-bus"));
    return e;
}

// Skips the test, saying why, when starting a session returns a problem.
#define TLM_SKIP_UNLESS_STARTED(start)                                                             \
    do {                                                                                           \
        const QString problem_ = (start);                                                          \
        if (!problem_.isEmpty())                                                                   \
            QSKIP(qPrintable(problem_));                                                           \
    } while (false)

inline bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a tool to its end; its exit code, or -1.
inline int runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

// A Wayland client's connection log (WAYLAND_DEBUG=client) names objects
// "interface@id" (libwayland 1.22 and earlier) or "interface#id" (1.23 on).
inline bool logNamesObject(const QByteArray& log, const char* interface)
{
    const QRegularExpression object(QLatin1String(interface) + QStringLiteral("[@#]\\d+"));
    return object.match(QString::fromUtf8(log)).hasMatch();
}

// Each set_fullscreen request in a client's log, by the output it names.
inline QStringList fullScreenRequests(const QByteArray& log)
{
    static const QRegularExpression request(
        QStringLiteral("-> xdg_toplevel[@#]\\d+\\.set_fullscreen\\(wl_output[@#](\\d+)\\)"));
    QStringList outputs;
    auto it = request.globalMatch(QString::fromUtf8(log));
    while (it.hasNext())
        outputs << QStringLiteral("wl_output ") + it.next().captured(1);
    return outputs;
}

// The outputs a Wayland client asked to be full screen on.
inline std::set<QString> fullScreenOutputs(const QByteArray& log)
{
    const QStringList requests = fullScreenRequests(log);
    return {requests.begin(), requests.end()};
}

// Moves the pointer on an X display back and forth by some 200 pixels near
// column `x` until `ended()`: moves that arrive together may be merged into
// one, which only tells a screensaver where the pointer starts.
template <typename Ended> bool movePointerUntil(const QProcessEnvironment& e, int x, Ended ended)
{
    for (int i = 0; i < 20; ++i) {
        const QStringList to{QStringLiteral("mousemove"), QString::number(x + (i % 2) * 60),
                             QString::number(100 + (i % 2) * 200)};
        if (runTool(QStringLiteral("xdotool"), to, e) != 0)
            return false;
        for (int k = 0; k < 10; ++k) {
            if (ended())
                return true;
            QTest::qWait(100);
        }
    }
    return ended();
}

// A private X server on a free display, ended with the test.
class TXvfbSession {
public:
    ~TXvfbSession()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        endProcess(m_server);
    }

    // Empty when started, else why not. `options` go to Xvfb as well
    // ("-extension MIT-SHM" leaves that out).
    QString start(QSize size, const QStringList& options = {})
    {
        if (!haveTool("Xvfb"))
            return QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        m_server.start(
            QStringLiteral("Xvfb"),
            QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())} +
                options);
        QByteArray line;
        while (!line.contains('\n') && m_server.waitForReadyRead(10000))
            line += m_server.readAllStandardOutput();
        if (!line.contains('\n'))
            return QStringLiteral("Xvfb did not start");
        m_display = QStringLiteral(":") + QString::fromLatin1(line.trimmed());
        m_connection = xcb_connect(qPrintable(m_display), nullptr);
        if (xcb_connection_has_error(m_connection))
            return QStringLiteral("cannot connect to %1").arg(m_display);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        return {};
    }

    QString display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    QProcessEnvironment environment(const TestEnvironment& env) const
    {
        QProcessEnvironment e = sessionEnvironment(env);
        e.insert(QStringLiteral("DISPLAY"), m_display);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return e;
    }

    // The geometries of the shown top-level windows, in stacking order.
    std::vector<QRect> shownWindows() const
    {
        std::vector<QRect> shown;
        using Tree = std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)>;
        const Tree tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr),
            &std::free);
        if (!tree)
            return shown;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            using Attributes =
                std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)>;
            using Geometry = std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)>;
            const Attributes a(
                xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr),
                &std::free);
            if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const Geometry g(xcb_get_geometry_reply(m_connection,
                                                    xcb_get_geometry(m_connection, children[i]),
                                                    nullptr),
                             &std::free);
            if (g)
                shown.emplace_back(g->x, g->y, g->width, g->height);
        }
        return shown;
    }

private:
    QProcess m_server;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// A headless Wayland compositor on a session bus of its own.
class TWaylandSession {
public:
    ~TWaylandSession()
    {
        endProcess(m_compositor);
        endProcess(m_bus);
    }

    // mutter with one virtual monitor of `size` for each entry; empty when
    // started, else why not.
    QString startMutter(const TestEnvironment& env, const std::vector<QSize>& monitors)
    {
        if (!haveTool("mutter"))
            return QStringLiteral("mutter is not installed (Debian package mutter)");
        QStringList args{QStringLiteral("--headless"), QStringLiteral("--wayland"),
                         QStringLiteral("--no-x11"), QStringLiteral("--wayland-display"), kSocket};
        for (QSize s : monitors)
            args << QStringLiteral("--virtual-monitor")
                 << QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
        return startCompositor(env, QStandardPaths::findExecutable(QStringLiteral("mutter")), args);
    }

    // kwin_wayland on a virtual output. Where its file capabilities keep it
    // from starting (a container), a copy without them is run.
    QString startKwin(const TestEnvironment& env, QSize size)
    {
        const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
        if (kwin.isEmpty())
            return QStringLiteral("kwin_wayland is not installed (Debian package kwin-wayland)");
        const QStringList args{QStringLiteral("--virtual"), QStringLiteral("--no-lockscreen"),
                               QStringLiteral("--socket"),  kSocket,
                               QStringLiteral("--width"),   QString::number(size.width()),
                               QStringLiteral("--height"),  QString::number(size.height())};
        const QString problem = startCompositor(env, kwin, args);
        if (problem.isEmpty())
            return {};
        const QString copy = env.file(QStringLiteral("kwin_wayland"));
        if (!QFile::copy(kwin, copy))
            return problem;
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        endProcess(m_compositor);
        return startCompositor(env, copy, args);
    }

    QString busAddress() const { return m_address; }

    QProcessEnvironment environment(const TestEnvironment& env) const
    {
        QProcessEnvironment e = sessionEnvironment(env);
        e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        e.insert(QStringLiteral("WAYLAND_DISPLAY"), kSocket);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        return e;
    }

    // The compositor's own output (warnings, mostly), for failure messages.
    QByteArray log() { return m_compositor.readAll(); }

private:
    QString startBus(const TestEnvironment& env)
    {
        if (!haveTool("dbus-daemon"))
            return QStringLiteral("dbus-daemon is not installed (Debian package dbus)");
        m_bus.setProcessEnvironment(sessionEnvironment(env));
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        QByteArray line;
        while (!line.contains('\n') && m_bus.waitForReadyRead(10000))
            line += m_bus.readAllStandardOutput();
        if (!line.contains('\n'))
            return QStringLiteral("dbus-daemon did not start");
        m_address = QString::fromUtf8(line.trimmed());
        return {};
    }

    QString startCompositor(const TestEnvironment& env, const QString& program,
                            const QStringList& args)
    {
        if (m_address.isEmpty()) {
            const QString problem = startBus(env);
            if (!problem.isEmpty())
                return problem;
        }
        QProcessEnvironment e = sessionEnvironment(env);
        e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_compositor.setProcessEnvironment(e);
        m_compositor.setProcessChannelMode(QProcess::MergedChannels);
        m_compositor.start(program, args);
        if (!m_compositor.waitForStarted(10000))
            return QStringLiteral("%1 cannot be started: %2")
                .arg(QFileInfo(program).fileName(), m_compositor.errorString());
        const QString socket =
            e.value(QStringLiteral("XDG_RUNTIME_DIR")) + QLatin1Char('/') + kSocket;
        for (int i = 0; i < 300 && !QFileInfo::exists(socket); ++i) {
            if (m_compositor.waitForFinished(100))
                return QStringLiteral("%1 ended at once: %2")
                    .arg(QFileInfo(program).fileName(),
                         QString::fromLocal8Bit(m_compositor.readAll().right(400)));
        }
        if (!QFileInfo::exists(socket))
            return QStringLiteral("%1 made no Wayland socket").arg(QFileInfo(program).fileName());
        return {};
    }

    static inline const QString kSocket = QStringLiteral("tessaloom-test-wayland");
    QProcess m_bus;
    QProcess m_compositor;
    QString m_address;
};

} // namespace tlm::test
