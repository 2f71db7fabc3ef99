// The screensaver drawn into a host window, as a screensaver manager or the
// Windows preview asks for it: on a private X server (Xvfb), the engine
// places its window inside the host, fills it, follows its size and ends
// when the host window goes away.

#include "tests/sessionfixture.h"

#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace tlm;
using namespace tlm::test;

namespace {

// Checks that a saver built by buildScr() draws into a window owned by another program, on an Xvfb
// server that each data row starts for itself. TXServer owns the server process and one xcb
// connection. The test creates the host window over that connection, gives its ID to the engine
// process, then reads window sizes and screen colours back over it. start() must have returned an
// empty string before the window and pixel methods are called, since they use the connection and
// screen it sets. The engine draws in its own time, so its results are polled with timeouts.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
// An xcb reply is allocated with malloc and belongs to the caller, so it is released with free()
// and not with delete.
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// A private X server on a free display, ended with the test.
class TXServer {
public:
    // Disconnects while the server is still there, then stops it. m_connection is null if start()
    // returned early, but set even when connecting failed, because xcb_connect returns an object
    // that must be disconnected either way.
    ~TXServer()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return QStringLiteral("Xvfb is not installed");
        // With -displayfd 1 the server chooses a free display number itself and writes it to its
        // standard output, so test runs side by side do not fight over one number.
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("Xvfb did not start");
        QByteArray line;
        // The number can arrive in pieces, so output is gathered up to the newline: "99\n" becomes
        // display ":99". With no output at all, toInt() fails and start() reports it.
        while (!line.contains('\n') && m_process.waitForReadyRead(10000))
            line += m_process.readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb gave no display");
        m_display = QStringLiteral(":%1").arg(number);
        m_connection = xcb_connect(qPrintable(m_display), nullptr);
        if (xcb_connection_has_error(m_connection))
            return QStringLiteral("cannot connect to %1").arg(m_display);
        // The screen data belongs to the connection, so this pointer is good only until
        // xcb_disconnect.
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        return {};
    }

    QString display() const { return m_display; }
    xcb_connection_t* connection() const { return m_connection; }

    xcb_window_t createWindow(QRect geometry)
    {
        const xcb_window_t id = xcb_generate_id(m_connection);
        const uint32_t values[] = {m_screen->black_pixel};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, m_screen->root,
                          int16_t(geometry.x()), int16_t(geometry.y()), uint16_t(geometry.width()),
                          uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_connection, id);
        // xcb only buffers requests. Without the flush the window could still be waiting in this
        // process when the engine, on a connection of its own, is given the ID.
        xcb_flush(m_connection);
        return id;
    }

    void resize(xcb_window_t id, QSize size)
    {
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        xcb_configure_window(m_connection, id, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        xcb_flush(m_connection);
    }

    void destroy(xcb_window_t id)
    {
        xcb_destroy_window(m_connection, id);
        xcb_flush(m_connection);
    }

    // The size of the first child window of `id`, or an invalid size.
    QSize childSize(xcb_window_t id)
    {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, id), nullptr));
        if (!tree || xcb_query_tree_children_length(tree.get()) < 1)
            return {};
        const xcb_window_t child = xcb_query_tree_children(tree.get())[0];
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, child), nullptr));
        // The child may go away between the two requests; its geometry reply is then null.
        return geometry ? QSize(geometry->width, geometry->height) : QSize();
    }

    // The colour on screen at `p`.
    QRgb pixel(QPoint p)
    {
        // Reads from the root window, so `p` is in screen coordinates and the result includes
        // whatever windows cover that point.
        XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, int16_t(p.x()),
                          int16_t(p.y()), 1, 1, ~0u),
            nullptr));
        // A failed read gives 0, whose alpha is 0 too, so it does not equal the opaque black
        // qRgb(0, 0, 0) and cannot pass for a black pixel.
        if (!image || xcb_get_image_data_length(image.get()) < 3)
            return 0;
        const uint8_t* d = xcb_get_image_data(image.get());
        return qRgb(d[2], d[1], d[0]);
    }

private:
    QProcess m_process;
    QString m_display;
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

} // namespace

class TestEngineEmbed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostWindow_data();
    void hostWindow();
};

void TestEngineEmbed::hostWindow_data()
{
    QTest::addColumn<QString>("convention");
    // How the run is ended: the host window goes, or the manager sends SIGTERM.
    QTest::addColumn<bool>("terminate");
    QTest::addRow("--window-id") << "--window-id" << false;
    QTest::addRow("/p") << "/p" << false;
    QTest::addRow("--root with XSCREENSAVER_WINDOW") << "--root" << false;
    QTest::addRow("--root, SIGTERM") << "--root" << true;
    QTest::addRow("/p, SIGTERM") << "/p" << true;
}

void TestEngineEmbed::hostWindow()
{
    QFETCH(QString, convention);
    QFETCH(bool, terminate);
    TXServer x;
    const QString problem = x.start();
    if (!problem.isEmpty())
        QSKIP(qPrintable(problem));

    TestEnvironment env;
    const QString scr = buildRedSaver(env);

    const QRect hostRect(20, 30, 300, 200);
    const xcb_window_t host = x.createWindow(hostRect);
    const QString id = QString::number(host);
    QStringList args;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(QStringLiteral("DISPLAY"), x.display());
    penv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (convention == QLatin1String("--root")) {
        penv.insert(QStringLiteral("XSCREENSAVER_WINDOW"), QStringLiteral("0x%1").arg(host, 0, 16));
        args = {QStringLiteral("--root")};
    } else {
        args = {convention, id};
    }
    args << QStringLiteral("--mute");
    QProcess engine;
    engine.setProcessEnvironment(penv);
    engine.start(scr, args);
    QVERIFY(engine.waitForStarted(10000));

    // Inside the host, at its size, showing the red background.
    QTRY_COMPARE_WITH_TIMEOUT(x.childSize(host), hostRect.size(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(x.pixel(hostRect.center()), qRgb(255, 0, 0), 20000);
    QCOMPARE(x.pixel(hostRect.topLeft() - QPoint(1, 1)), qRgb(0, 0, 0));

    // It follows the host's size.
    x.resize(host, QSize(400, 250));
    QTRY_COMPARE_WITH_TIMEOUT(x.childSize(host), QSize(400, 250), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(x.pixel(QPoint(20 + 390, 30 + 240)), qRgb(255, 0, 0), 20000);

    // And it ends when the host goes, normally, or when asked to by SIGTERM,
    // by that signal as a stock hack would.
    QVERIFY(engine.state() == QProcess::Running);
    if (terminate)
        engine.terminate();
    else
        x.destroy(host);
    QVERIFY2(engine.waitForFinished(20000), engine.readAllStandardError().constData());
    QCOMPARE(engine.exitStatus(), terminate ? QProcess::CrashExit : QProcess::NormalExit);
    QCOMPARE(engine.exitCode(), terminate ? int(SIGTERM) : 0);
}

QTEST_GUILESS_MAIN(TestEngineEmbed)
#include "tst_engineembed.moc"
