// The Windows engine under Wine beside the Linux engine, at 1920 x 1080 on
// one virtual X server: a background wipe with a masked floating logo over
// it, in a window. Both are whole engine processes playing the same design,
// taken in turns, their CPU read from /proc over the same stretch of each
// run (after a second to settle): the engine's own process, the X server,
// and under Wine also wineserver, which does for the Windows engine what
// the kernel does for the Linux one. Wine's other processes (services,
// devices, its desktop) run whatever the engine does and are printed apart.
// Prints each round, then the medians and their ratios.
//
//   bench_windows                          all three transitions, 3 rounds of 10 s
//   bench_windows --kind 5 --rounds 5 --seconds 8
//   bench_windows --before OLD/entlmw.dll  another Windows engine too, in the same turns

#include "bench/benchxserver.h"
#include "formats/containerlayout.h"
#include "tests/winefixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tlm;
using namespace tlm::test;

namespace {

// CPU shares in percent of one core.
struct Share {
    double engine = 0;
    double wineserver = 0;
    double wineOthers = 0;
    double server = 0;
    double fps = 0;
    double total() const { return engine + wineserver + server; }
};

QByteArray procFile(qint64 pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The processes of Wine's prefix `prefix` besides `engine`: its wineserver
// and the rest (services, devices, desktop).
void wineProcesses(const QString& prefix, qint64 engine, qint64* wineserver,
                   std::vector<qint64>* others)
{
    const QByteArray mark = "WINEPREFIX=" + prefix.toLocal8Bit();
    *wineserver = 0;
    others->clear();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || pid == engine || !procFile(pid, "environ").split('\0').contains(mark))
            continue;
        if (procFile(pid, "comm").startsWith("wineserver"))
            *wineserver = pid;
        else
            others->push_back(pid);
    }
}

double sum(const std::vector<qint64>& pids)
{
    double s = 0;
    for (qint64 pid : pids)
        s += std::max(0.0, bench::cpuSeconds(pid));
    return s;
}

// Runs `program` with `args` (its run ended by --exit-after), waits for it
// to say "running" and a second more, then measures `seconds`.
std::optional<Share> measure(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env, qint64 xServer, const QString& prefix,
                             int seconds)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted() || !readUntil(p, "running").contains("running")) {
        std::fprintf(stderr, "bench_windows: %s did not start\n", qPrintable(program));
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    QThread::sleep(1);
    const qint64 engine = p.processId();
    qint64 wineserver = 0;
    std::vector<qint64> others;
    if (!prefix.isEmpty())
        wineProcesses(prefix, engine, &wineserver, &others);
    const double e0 = bench::cpuSeconds(engine);
    const double w0 = wineserver > 0 ? bench::cpuSeconds(wineserver) : 0;
    const double o0 = sum(others);
    const double x0 = bench::cpuSeconds(xServer);
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(unsigned(seconds));
    const double e1 = bench::cpuSeconds(engine);
    const double w1 = wineserver > 0 ? bench::cpuSeconds(wineserver) : 0;
    const double o1 = sum(others);
    const double x1 = bench::cpuSeconds(xServer);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const bool alive = p.state() == QProcess::Running && e1 >= 0;
    if (!p.waitForFinished(60000))
        p.kill();
    const QByteArray err = p.readAllStandardError();
    if (!alive || e0 < 0 || x0 < 0 || x1 < 0) {
        std::fprintf(stderr, "bench_windows: %s ended early: %s\n", qPrintable(program),
                     err.constData());
        return std::nullopt;
    }
    Share s;
    s.engine = 100.0 * (e1 - e0) / elapsed;
    s.wineserver = 100.0 * (w1 - w0) / elapsed;
    s.wineOthers = 100.0 * (o1 - o0) / elapsed;
    s.server = 100.0 * (x1 - x0) / elapsed;
    // The Windows engine's own report of its run gives the frame rate.
    const QRegularExpressionMatch fps =
        QRegularExpression(QStringLiteral("fps ([\\d.]+)")).match(QString::fromLatin1(err));
    s.fps = fps.hasMatch() ? fps.captured(1).toDouble() : -1;
    return s;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void printRow(const char* name, const char* engine, const Share& s, bool wine)
{
    char fps[16] = "-";
    if (s.fps >= 0)
        std::snprintf(fps, sizeof fps, "%.1f", s.fps);
    char ws[16] = "-";
    char others[16] = "-";
    if (wine) {
        std::snprintf(ws, sizeof ws, "%.2f", s.wineserver);
        std::snprintf(others, sizeof others, "%.2f", s.wineOthers);
    }
    std::printf("%-24s %-8s %6s %8.2f %10s %7.2f %8.2f %12s\n", name, engine, fps, s.engine, ws,
                s.server, s.total(), others);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int onlyKind = -1;
    int rounds = 3;
    int seconds = 10;
    QString before;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--kind") == 0)
            onlyKind = atoi(argv[++i]);
        else if (qstrcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, atoi(argv[++i]));
        else if (qstrcmp(argv[i], "--before") == 0)
            before = QString::fromLocal8Bit(argv[++i]);
    }
    QByteArray beforeEngine;
    if (!before.isEmpty()) {
        QFile f(before);
        if (!f.open(QIODevice::ReadOnly) ||
            (beforeEngine = f.readAll()).size() > container::kTemplateRoom) {
            std::fprintf(stderr, "bench_windows: %s is no engine template\n", qPrintable(before));
            return 1;
        }
    }
    TestEnvironment env;
    WineSession wine(QStringLiteral("bench"));
    QString why;
    if (!wine.start(&why, QSize(1920, 1080)) || !wine.hasDisplay()) {
        std::fprintf(stderr, "bench_windows: %s\n",
                     why.isEmpty() ? "Xvfb cannot be started" : qPrintable(why));
        return 1;
    }

    const QString bg0 = writeBmp(env.file(QStringLiteral("bg0.bmp")), 1920, 1080, 24,
                                 [](int x, int y) { return QColor(x % 256, y % 256, 90); });
    const QString bg1 = writeBmp(env.file(QStringLiteral("bg1.bmp")), 240, 135, 24,
                                 [](int x, int y) { return QColor(200, x % 256, y % 256); });
    const auto disc = [](int x, int y) {
        return (x - 100) * (x - 100) + (y - 100) * (y - 100) < 8100;
    };
    const QString logo =
        writeBmp(env.file(QStringLiteral("logo.bmp")), 200, 200, 24,
                 [&](int x, int y) { return disc(x, y) ? QColor(255, 220, 0) : QColor(0, 0, 0); });
    const QString mask =
        writeBmp(env.file(QStringLiteral("mask.bmp")), 200, 200, 24, [&](int x, int y) {
            return disc(x, y) ? QColor(0, 0, 0) : QColor(255, 255, 255);
        });

    std::printf("1920 x 1080 in a window on Xvfb %s, whole processes, %d s each, %d rounds\n",
                qPrintable(wine.display()), seconds, rounds);
    std::printf("%-24s %-8s %6s %8s %10s %7s %8s %12s\n", "transition", "engine", "fps", "CPU %",
                "wineserver", "X %", "total %", "other Wine %");
    const struct {
        int type;
        const char* name;
    } kinds[] = {{1, "Left to Right"}, {5, "LeftTop to RightBottom"}, {9, "Fade"}};
    const QStringList args{QStringLiteral("--window"),
                           QStringLiteral("--size"),
                           QStringLiteral("1920x1080"),
                           QStringLiteral("--exit-after"),
                           QString::number(seconds * 1000 + 2500),
                           QStringLiteral("--mute")};
    QProcessEnvironment linuxEnv = QProcessEnvironment::systemEnvironment();
    linuxEnv.insert(QStringLiteral("DISPLAY"), wine.display());
    linuxEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    linuxEnv.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const auto& kind : kinds) {
        if (onlyKind >= 0 && kind.type != onlyKind)
            continue;
        // The design of bench_engine: the wipe lasts longer than a run.
        TDesignModel m;
        m.NoneScr = false;
        m.BgEnabled = true;
        m.BgImgCount = 2;
        m.Bg[0] = BgPicture{bg0, 25, 0, 0, 0, 0, false, false, false};
        m.Bg[1] = BgPicture{bg1, 100, 1000, kind.type, 0, 0, true, true, true};
        m.ImageScr = true;
        m.ImageFile = logo;
        m.MaskLoaded = true;
        m.MaskFile = mask;
        m.ImageWidth = 200;
        m.ImageHeight = 200;
        m.Effect = LogoEffect::Floating;
        m.SpeedFg = 25;
        m.HStepFg = 3;
        m.VStepFg = 2;
        const QString windowsScr = env.file(QStringLiteral("Windows.scr"));
        const QString linuxScr = env.file(QStringLiteral("Linux.scr"));
        const QByteArray windowsBytes = buildWindowsScr(env, m, windowsScr);
        buildScr(env, m, linuxScr);
        // The same container behind the engine to compare with.
        const QString beforeScr = env.file(QStringLiteral("Before.scr"));
        if (!beforeEngine.isEmpty() &&
            !writeFile(beforeScr, beforeEngine +
                                      QByteArray(container::kIndexOffset - beforeEngine.size(), 0) +
                                      windowsBytes.mid(container::kIndexOffset)))
            return 1;
        std::vector<double> w[2];
        std::vector<double> l[2];
        std::vector<double> b[2];
        for (int round = 0; round < rounds; ++round) {
            if (!beforeEngine.isEmpty()) {
                const std::optional<Share> bs =
                    measure(QStringLiteral("wine"), QStringList{beforeScr} + args,
                            wine.environment(), wine.displayPid(), wine.prefix(), seconds);
                if (!bs)
                    return 1;
                printRow(round == 0 ? kind.name : "", "before", *bs, true);
                b[0].push_back(bs->engine);
                b[1].push_back(bs->total());
            }
            const std::optional<Share> ws =
                measure(QStringLiteral("wine"), QStringList{windowsScr} + args, wine.environment(),
                        wine.displayPid(), wine.prefix(), seconds);
            const std::optional<Share> ls =
                measure(linuxScr, args, linuxEnv, wine.displayPid(), {}, seconds);
            if (!ws || !ls)
                return 1;
            printRow(round == 0 && beforeEngine.isEmpty() ? kind.name : "", "Windows", *ws, true);
            printRow("", "Linux", *ls, false);
            w[0].push_back(ws->engine);
            w[1].push_back(ws->total());
            l[0].push_back(ls->engine);
            l[1].push_back(ls->total());
            std::fflush(stdout);
        }
        // The target beside its anchor: the Linux engine on the same design.
        if (!beforeEngine.isEmpty())
            std::printf("%-24s before   engine %.2f / %.2f = %.2fx, with its servers %.2f / %.2f "
                        "= %.2fx\n",
                        "", median(b[0]), median(l[0]), median(b[0]) / std::max(0.01, median(l[0])),
                        median(b[1]), median(l[1]), median(b[1]) / std::max(0.01, median(l[1])));
        std::printf("%-24s median   engine %.2f / %.2f = %.2fx, with its servers %.2f / %.2f = "
                    "%.2fx (target <= 1.5x)\n",
                    "", median(w[0]), median(l[0]), median(w[0]) / std::max(0.01, median(l[0])),
                    median(w[1]), median(l[1]), median(w[1]) / std::max(0.01, median(l[1])));
    }
    std::printf("CPU %% is of one core; total: the engine, wineserver under Wine, and the X "
                "server\n");
    return 0;
}
