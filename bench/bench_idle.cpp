// What an idle designer costs: the program started with a design and left
// alone on the page it starts on (Information), its CPU time (all threads)
// read from /proc over a few seconds after it has settled, as a share of
// one core. Beside it, given its folder, another build of the program.
// Then what a screensaver's idle watcher ("--on-idle 60") costs while it
// waits on a private X server: its CPU share over the same period and its
// resident memory, beside a bare QCoreApplication's.
//
//   bench_idle [SECONDS] [OTHER_BUILD_DIR]   (QT_QPA_PLATFORM: offscreen unless set)
#include "bench/benchxserver.h"
#include "benchdesigns.h"
#include "tests/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

using tlm::bench::cpuSeconds;

// Resident memory of the process in MiB.
double residentMiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

struct Waiting {
    double cpuPercent = -1;
    double residentMiB = -1;
};

// A started program left alone for 2 s and then `seconds` more: its share
// of a core over those seconds and its memory at their end.
Waiting measureWaiting(QProcess& p, double seconds)
{
    Waiting w;
    if (!p.waitForStarted(10000))
        return w;
    // Started, shown and the design opened.
    QThread::msleep(2000);
    const double before = cpuSeconds(p.processId());
    QElapsedTimer t;
    t.start();
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const double after = cpuSeconds(p.processId());
    const double wall = t.nsecsElapsed() / 1e9;
    w.residentMiB = residentMiB(p.processId());
    if (p.state() != QProcess::Running || before < 0 || after < 0)
        return Waiting();
    w.cpuPercent = 100.0 * (after - before) / wall;
    p.kill();
    p.waitForFinished(10000);
    return w;
}

// Percent of a core while idle; negative on failure.
double idleShare(const QString& program, const QString& design, double seconds,
                 const QString& systemDir)
{
    QFile::remove(systemDir + QStringLiteral("/tlm2.ini"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), systemDir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, design.isEmpty() ? QStringList() : QStringList{design});
    return measureWaiting(p, seconds).cpuPercent;
}

// The idle watcher of a container built from `design`, and a bare
// QCoreApplication, each waiting on a private X server.
void benchWatcher(const tlm::test::TestEnvironment& env, const QString& design, double seconds)
{
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    QProcess build;
    build.setProcessChannelMode(QProcess::ForwardedChannels);
    build.start(
        QStringLiteral(TESSALOOM_EXECUTABLE),
        {QStringLiteral("build"), design, QStringLiteral("--scr"), scr, QStringLiteral("--plain")});
    if (!build.waitForFinished(60000) || build.exitCode() != 0) {
        std::printf("the watcher: cannot build its screensaver\n");
        return;
    }
    QProcess x;
    x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    while (!display.contains('\n') && x.waitForReadyRead(10000))
        display += x.readAllStandardOutput();
    if (!display.contains('\n')) {
        std::printf("the watcher: Xvfb cannot be started\n");
        return;
    }
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                             "TESSALOOM_IDLE_SECONDS"})
        e.remove(QLatin1String(name));
    e.insert(QStringLiteral("DISPLAY"),
             QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), env.path());
    std::printf("\nwaiting on an X server, %.0f s after 2 s of start-up\n", seconds);
    std::printf("%-30s %12s %12s\n", "program", "% of a core", "RSS MiB");
    const std::vector<std::pair<const char*, QStringList>> programs{
        {"idle watcher (--on-idle 60)", {scr, QStringLiteral("--on-idle"), QStringLiteral("60")}},
        {"bare QCoreApplication", {QStringLiteral(BARE_CORE_EXECUTABLE)}},
    };
    for (const auto& [label, command] : programs) {
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(command.front(), command.mid(1));
        const Waiting w = measureWaiting(p, seconds);
        std::printf("%-30s %11.2f%% %12.1f\n", label, w.cpuPercent, w.residentMiB);
        std::fflush(stdout);
    }
    x.terminate();
    x.waitForFinished(5000);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 5.0;
    QStringList labels{QStringLiteral("this build")};
    QStringList programs{QStringLiteral(TESSALOOM_EXECUTABLE)};
    if (argc > 2) {
        labels << QStringLiteral("other build");
        programs << QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("tessaloom"));
    }
    tlm::test::TestEnvironment env;
    const tlm::bench::BenchDesigns d = tlm::bench::writeBenchDesigns(env.path());
    const std::vector<std::pair<const char*, QString>> cases{
        {"start design", d.start},
        {"floating logo, 25 pictures", d.floatingLogo},
        {"video 640 x 480", d.video640},
        {"video 1280 x 720", d.video1280},
    };
    std::printf("idle on the Information page, %.0f s after 2 s of start-up, %% of one core\n",
                seconds);
    std::printf("%-30s", "design");
    for (const QString& l : labels)
        std::printf(" %12s", qPrintable(l));
    std::printf("\n");
    for (const auto& c : cases) {
        std::printf("%-30s", c.first);
        for (const QString& program : programs)
            std::printf(" %11.1f%%", idleShare(program, c.second, seconds, env.systemDir()));
        std::printf("\n");
        std::fflush(stdout);
    }
    benchWatcher(env, d.start, seconds);
    return 0;
}
