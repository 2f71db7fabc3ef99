#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

#include <sys/types.h>

namespace tlm::bench {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

// An Xvfb of 1920 x 1080 of its own for each run, so that its CPU time is
// this run's alone.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return m_pid > 0 && !m_display.isEmpty(); }
    pid_t pid() const { return m_pid; }
    QByteArray display() const { return m_display; }

private:
    pid_t m_pid = -1;
    QByteArray m_display;
};

// User plus system CPU seconds of a process and all its threads; negative
// when it is gone.
double cpuSeconds(qint64 pid);

// A line of /proc/PID/status in MiB ("VmRSS:", "VmHWM:").
double statusMiB(qint64 pid, const char* key);

// The environment of a program shown on `x` through Qt's xcb platform.
QProcessEnvironment displayEnvironment(const XServer& x);

struct Sample {
    double engineCpu = 0; // percent of one core
    double serverCpu = 0;
    double rssMiB = 0;
    double peakMiB = 0;
};

// `program` with `args` on an X server of its own: the CPU share of it and
// of the server over `seconds` after `warmup` seconds, and its memory at the
// end. Nothing when the server or the program fails, or the program ends
// before the measuring does.
std::optional<Sample> measureOnXServer(const QString& program, const QStringList& args, int warmup,
                                       int seconds);

} // namespace tlm::bench
