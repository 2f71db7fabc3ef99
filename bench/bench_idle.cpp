// What an idle designer costs: the program started with a design and left
// alone on the page it starts on (Information), its CPU time (all threads)
// read from /proc over a few seconds after it has settled, as a share of
// one core. Beside it, given its folder, another build of the program.
//
//   bench_idle [SECONDS] [OTHER_BUILD_DIR]   (QT_QPA_PLATFORM: offscreen unless set)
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

// User plus system time of the process in seconds.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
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
    if (!p.waitForStarted(10000))
        return -1;
    // Started, shown and the design opened.
    QThread::msleep(2000);
    const double before = cpuSeconds(p.processId());
    QElapsedTimer t;
    t.start();
    QThread::msleep(static_cast<unsigned long>(seconds * 1000));
    const double after = cpuSeconds(p.processId());
    const double wall = t.nsecsElapsed() / 1e9;
    p.kill();
    p.waitForFinished(10000);
    if (before < 0 || after < 0)
        return -1;
    return 100.0 * (after - before) / wall;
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
    return 0;
}
