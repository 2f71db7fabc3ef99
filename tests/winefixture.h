#pragma once

// Running the Windows programs under Wine for tests: a private prefix made
// once in the build folder, a virtual X display, and containers built for
// Windows by the real container writer.

#include "tests/enginefixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace tlm::test {

inline QString windowsEnginePath()
{
    return bundledDataDirectory() + QStringLiteral("/entlmw.dll");
}

// Why the Windows programs cannot be run here; empty when they can.
inline QString wineUnavailable()
{
    if (!QFileInfo::exists(windowsEnginePath()))
        return QStringLiteral("the Windows engine was not built (mingw-w64 is not installed)");
    if (QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        return QStringLiteral("wine is not installed");
    return {};
}

// A path as a program under Wine names it (drive Z: is the root).
inline QString winePath(const QString& unixPath)
{
    return QStringLiteral("Z:") + QDir::toNativeSeparators(QFileInfo(unixPath).absoluteFilePath())
                                      .replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// An X server of our own for the programs that open windows.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay() { stop(); }
    // ":N", or empty when Xvfb cannot be started.
    QString start(QSize size)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return {};
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return {};
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        number = number.trimmed();
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

private:
    QProcess m_server;
};

// Wine for one test program: a private prefix of its own, made on first
// use (some seconds) and kept in the build folder, and one virtual display
// for every program it runs (Wine's desktop stays on the display it first
// had, so all runs share it). No prompts for components we never need.
class WineSession {
public:
    explicit WineSession(const QString& name)
        : m_prefix(QStringLiteral(TESSALOOM_BINARY_DIR "/wineprefix-") + name)
    {
    }
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;
    ~WineSession() { stop(); }

    // False with `why` set when Wine cannot be used.
    bool start(QString* why, QSize screen = QSize(800, 600))
    {
        *why = wineUnavailable();
        if (!why->isEmpty())
            return false;
        m_display = m_xvfb.start(screen);
        // A server left by an earlier run may know a display that is gone.
        runProcess(QStringLiteral("wineserver"), {QStringLiteral("-k")}, environment());
        if (!QFileInfo::exists(m_prefix + QStringLiteral("/.tessaloom-ready"))) {
            QDir(m_prefix).removeRecursively();
            const ProcessRun boot =
                runProcess(QStringLiteral("wine"),
                           {QStringLiteral("wineboot"), QStringLiteral("--init")}, environment());
            runProcess(QStringLiteral("wineserver"), {QStringLiteral("-w")}, environment());
            if (!QFileInfo::exists(m_prefix + QStringLiteral("/system.reg"))) {
                *why = QStringLiteral("wineboot failed (%1): %2")
                           .arg(boot.exitCode)
                           .arg(QString::fromLocal8Bit(boot.err));
                return false;
            }
            writeFile(m_prefix + QStringLiteral("/.tessaloom-ready"), QByteArray());
        }
        // One server for the whole session. Debian's wineserver leaves the
        // moment its last program ends (-p0), so every run would start a new
        // one while the last may still be going down. This one stays until
        // stop(), or a minute after the last program should the test die.
        runProcess(QStringLiteral("wineserver"), {QStringLiteral("-p60")}, environment());
        return true;
    }
    void stop()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        runProcess(QStringLiteral("wineserver"), {QStringLiteral("-k")}, environment());
        m_xvfb.stop();
    }
    bool hasDisplay() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }
    QString prefix() const { return m_prefix; }
    // The prefix's C: drive as a Unix folder.
    QString driveC() const { return m_prefix + QStringLiteral("/drive_c"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINEPREFIX"), m_prefix);
        env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
        env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        env.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
        if (m_display.isEmpty())
            env.remove(QStringLiteral("DISPLAY"));
        else
            env.insert(QStringLiteral("DISPLAY"), m_display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // Runs a Windows program under Wine. Every program these tests run says
    // why when it fails; now and then, on a loaded machine, a Wine run ends
    // with an error and not a word (cause unknown: seen in the setup program
    // and the engine alike). Such a run is made once more, with a warning, so
    // that only a program that fails that way twice fails its test.
    EngineResult run(const QString& program, const QStringList& args, int timeoutMs = 120000) const
    {
        const QStringList wineArgs = QStringList{program} + args;
        EngineResult r = runEngineIn(QStringLiteral("wine"), wineArgs, environment(), timeoutMs);
        if (r.exitCode > 0 && !r.crashed && r.out.isEmpty() && r.err.isEmpty()) {
            qWarning("wine %s: ended with exit %d and printed nothing; running it once more",
                     qPrintable(wineArgs.join(QLatin1Char(' '))), r.exitCode);
            r = runEngineIn(QStringLiteral("wine"), wineArgs, environment(), timeoutMs);
        }
        return r;
    }

    // Starts a Windows program under Wine, for a run the test talks to
    // while it runs.
    void startProgram(QProcess& process, const QString& program, const QStringList& args) const
    {
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("wine"), QStringList{program} + args);
    }

private:
    QString m_prefix;
    VirtualDisplay m_xvfb;
    QString m_display;
    bool m_stopped = false;
};

// What `process` writes to standard output until it has written `marker`,
// has ended, or `ms` milliseconds have gone: a Wine start on a machine busy
// with other tests can stay silent for a long time.
inline QByteArray readUntil(QProcess& process, const QByteArray& marker, int ms = 90000)
{
    QByteArray out;
    const QDeadlineTimer deadline(ms);
    while (!out.contains(marker) && !deadline.hasExpired()) {
        if (!process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000))) &&
            process.state() != QProcess::Running)
            break;
        out += process.readAllStandardOutput();
    }
    return out + process.readAllStandardOutput();
}

// Builds `model` for Windows into `path`: the same design block and index
// as for Linux, behind the Windows engine.
inline QByteArray buildWindowsScr(const TestEnvironment& env, const TDesignModel& model,
                                  const QString& path, const QString& configBitmap = QString(),
                                  const std::array<QString, 5>& texts = {})
{
    ContainerSources sources;
    sources.templatePath = windowsEnginePath();
    sources.scratchDirectory = env.file(QStringLiteral("scratch"));
    QDir().mkpath(sources.scratchDirectory);
    writeDesignList(model, sources.designList);
    sources.personalised = !configBitmap.isEmpty();
    sources.configBitmapFile = configBitmap;
    sources.texts = texts;
    const ContainerImage image = buildContainer(model, sources);
    writeFileAtomically(path, image.bytes, image.templatePermissions);
    return image.bytes;
}

// The frame at `ms` as the Windows engine at `scr` renders it under Wine; a
// null image (and a warning) when it did not.
inline QImage windowsSnapshot(const WineSession& wine, const TestEnvironment& env,
                              const QString& scr, qint64 ms, QSize size,
                              const QStringList& extra = {})
{
    static int counter = 0;
    const QString bmp = env.file(QStringLiteral("wsnap%1.bmp").arg(++counter));
    QStringList args{QStringLiteral("--snapshot"), QString::number(ms), winePath(bmp),
                     QStringLiteral("--size"),
                     QStringLiteral("%1x%2").arg(size.width()).arg(size.height())};
    args += extra;
    const EngineResult r = wine.run(scr, args);
    if (!r.err.isEmpty())
        qWarning("windows engine: %s", r.err.constData());
    if (r.exitCode != 0 || r.crashed) {
        qWarning("windows engine exit %d", r.exitCode);
        return {};
    }
    return QImage(bmp).convertToFormat(QImage::Format_RGB32);
}

} // namespace tlm::test
