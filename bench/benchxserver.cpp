#include "benchxserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <QList>
#include <QString>
#include <cstdio>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tlm::bench {

XServer::XServer()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    m_pid = ::fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray screen =
            QByteArray::number(kScreenW) + 'x' + QByteArray::number(kScreenH) + "x24";
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(),
                 "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number when it is ready for clients.
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (!number.isEmpty())
        m_display = ":" + number;
}

XServer::~XServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name, which is in parentheses: state is the
    // first, utime the 12th, stime the 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double statusMiB(qint64 pid, const char* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

QProcessEnvironment displayEnvironment(const XServer& x)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(x.display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("XSCREENSAVER_WINDOW"));
    return env;
}

std::optional<Sample> measureOnXServer(const QString& program, const QStringList& args, int warmup,
                                       int seconds)
{
    XServer x;
    if (!x.ok()) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        return std::nullopt;
    }
    QProcess p;
    p.setProcessEnvironment(displayEnvironment(x));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted()) {
        std::fprintf(stderr, "cannot run %s\n", qPrintable(program));
        return std::nullopt;
    }
    QThread::sleep(warmup);
    const qint64 pid = p.processId();
    const double e0 = cpuSeconds(pid);
    const double s0 = cpuSeconds(x.pid());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(seconds);
    const double e1 = cpuSeconds(pid);
    const double s1 = cpuSeconds(x.pid());
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    Sample s;
    s.rssMiB = statusMiB(pid, "VmRSS:");
    s.peakMiB = statusMiB(pid, "VmHWM:");
    const bool alive = p.state() == QProcess::Running && e1 >= 0;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
    if (!alive) {
        std::fprintf(stderr, "%s ended early on %s\n", qPrintable(program),
                     qPrintable(args.join(QLatin1Char(' '))));
        return std::nullopt;
    }
    s.engineCpu = 100.0 * (e1 - e0) / elapsed;
    s.serverCpu = 100.0 * (s1 - s0) / elapsed;
    return s;
}

} // namespace tlm::bench
