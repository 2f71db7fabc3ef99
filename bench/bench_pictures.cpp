// How the screensaver engine holds its background pictures: memory and the
// frame times at picture changes, for 25 full-HD backgrounds and for nine
// 4K ones, each wiping in (0.7 s) and staying 0.3 s, on a 1920 x 1080
// screen paced at 60 frames per second.
//
// In-process, each case runs in a child process of its own so that its peak
// resident size (getrusage) is its own: once as the engine holds pictures
// now (the one shown and the next, decoded ahead), once with every picture
// decoded at the start as the engine used to. Prints the median, 95th
// percentile and maximum of the first frames of each picture change and of
// all frames (composing and repainting), and the time a jump takes to
// decode its picture at once.
//
//   bench_pictures                      offscreen
//   xvfb-run -a -s '-screen 0 1920x1080x24' bench_pictures --platform-from-env
//   xvfb-run -a -s '-screen 0 1920x1080x24' bench_pictures --process ENGINE... [--seconds S]
//       whole engines (tessaloom-engine programs) playing the 25-picture
//       container full screen; prints each one's peak and final resident
//       size read from /proc.
//   BENCH_PICTURES_EACH=1 bench_pictures   also prints each picture change's frame

#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginescene.h"
#include "engine/enginewindow.h"
#include "engine/picturecache.h"
#include "engine/schedule.h"
#include "tests/enginefixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

namespace {

constexpr int kWipe = kLeftToRight;
constexpr int kSpeedMs = 5;
constexpr int kHoldMs = 300;

struct Spread {
    double median = 0;
    double p95 = 0;
    double max = 0;
};

Spread spread(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.max = v.back();
    return s;
}

QString processStatus(const QString& pid, const char* key);

// This process's peak resident size. Not getrusage's: that keeps the peak
// of the process image before exec, here the parent's that built the
// containers.
double peakRssMiB()
{
    return processStatus(QStringLiteral("self"), "VmHWM:")
               .section(QLatin1Char(' '), 0, 0)
               .toDouble() /
           1024.0;
}

// A picture with detail everywhere, so that its pages are all real.
QString picture(const TestEnvironment& env, int index, int w, int h)
{
    return writeBmp(
        env.file(QStringLiteral("bg%1_%2.bmp").arg(w).arg(index)), w, h, 24, [index](int x, int y) {
            return QColor((x + 10 * index) % 256, (y + 20 * index) % 256, (x ^ y) % 256);
        });
}

QString buildCase(const TestEnvironment& env, int count, int w, int h)
{
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    m.BgImgCount = count;
    for (int i = 0; i < count; ++i)
        m.Bg[size_t(i)] =
            BgPicture{picture(env, i, w, h), kSpeedMs, kHoldMs, kWipe, 0, 0, false, false, false};
    const QString scr = env.file(QStringLiteral("Pictures%1x%2.scr").arg(count).arg(w));
    buildScr(env, m, scr);
    return scr;
}

// One case in this process: `allHeld` decodes every picture at the start
// and keeps them, as the engine used to.
int runCase(const QString& scr, bool allHeld, int seconds)
{
    TContainer container;
    TEngineDesign design;
    QString error;
    if (!container.open(scr) || !loadEngineDesign(container, &design, &error)) {
        std::fprintf(stderr, "bench_pictures: %s%s\n", qPrintable(container.errorMessage()),
                     qPrintable(error));
        return 1;
    }
    TPictureCache& cache = *design.backgrounds;
    const int n = cache.count();
    static const int everyPicture = 0;
    if (allHeld) {
        std::vector<int> all;
        for (int i = 0; i < n; ++i)
            all.push_back(i);
        cache.keep(&everyPicture, all);
        for (int i = 0; i < n; ++i)
            cache.picture(i);
    }
    std::vector<TSlot> slots;
    for (int i = 0; i < n; ++i)
        slots.push_back(makeSlot(kWipe, kSpeedMs, kHoldMs));

    TEngineWindow window(design);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> all;
    std::vector<double> changes;
    std::vector<double> changeComposes;
    int lastTo = -2;
    QElapsedTimer clock;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 ms = clock.elapsed();
        if (ms >= seconds * 1000) {
            loop.quit();
            return;
        }
        QElapsedTimer frame;
        frame.start();
        const QRegion dirty = window.scene().advanceTo(ms);
        const double composed = double(frame.nsecsElapsed()) / 1e6;
        if (!dirty.isEmpty())
            window.repaint(dirty);
        const double took = double(frame.nsecsElapsed()) / 1e6;
        all.push_back(took);
        const int to = backgroundState(slots, ms).to;
        if (to != lastTo && lastTo != -2) {
            changes.push_back(took);
            changeComposes.push_back(composed);
            if (qEnvironmentVariableIsSet("BENCH_PICTURES_EACH"))
                std::printf("  change at %lld ms: %.2f (compose %.2f)\n", ms, took, composed);
        }
        lastTo = to;
    });
    clock.start();
    timer.start(17); // the engine's frame interval
    loop.exec();

    // What a jump pays: a picture nobody holds, decoded at once.
    QElapsedTimer jump;
    jump.start();
    const int far = n / 2;
    cache.release(&everyPicture);
    cache.release(&window.scene());
    cache.picture(far);
    const double jumpMs = double(jump.nsecsElapsed()) / 1e6;

    const Spread c = spread(changes);
    const Spread cc = spread(changeComposes);
    const Spread a = spread(all);
    std::printf("%-10s %6.1f %7d %7.2f %7.2f %7.2f %7.2f %7d %7.2f %7.2f %7.2f %8.1f %7d\n",
                allHeld ? "all held" : "as needed", peakRssMiB(), int(changes.size()), c.median,
                cc.median, c.p95, c.max, int(all.size()), a.median, a.p95, a.max, jumpMs,
                cache.decodeCount());
    std::fflush(stdout);
    return 0;
}

QString processStatus(const QString& pid, const char* key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(qstrlen(key)).simplified());
    }
    return QStringLiteral("?");
}

void runProcess(const QString& engine, const QString& scr, int seconds)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(engine, {scr, QStringLiteral("/s")});
    if (!p.waitForStarted()) {
        std::printf("%-50s did not start\n", qPrintable(engine));
        return;
    }
    QThread::sleep(unsigned(seconds));
    const QString pid = QString::number(p.processId());
    const QString peak = processStatus(pid, "VmHWM:");
    const QString now = processStatus(pid, "VmRSS:");
    p.terminate();
    if (!p.waitForFinished(10000))
        p.kill();
    std::printf("%-50s %12s %12s\n", qPrintable(engine), qPrintable(peak), qPrintable(now));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bool fromEnv = false;
    QStringList engines;
    QString caseFile;
    bool allHeld = false;
    int seconds = 12;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--platform-from-env")
            fromEnv = true;
        else if (a == "--case" && i + 1 < argc)
            caseFile = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--all-held")
            allHeld = true;
        else if (a == "--seconds" && i + 1 < argc)
            seconds = std::max(1, atoi(argv[++i]));
        else if (a == "--process")
            continue;
        else if (!a.startsWith("--"))
            engines << QString::fromLocal8Bit(argv[i]);
    }
    const bool process = !engines.isEmpty();
    if (!fromEnv && !process)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!caseFile.isEmpty())
        return runCase(caseFile, allHeld, seconds);

    TestEnvironment env;
    const QString hd = buildCase(env, 25, 1920, 1080);
    if (process) {
        std::printf("whole engines, full screen on %s, 25 backgrounds of 1920 x 1080, %d s each\n",
                    qPrintable(QGuiApplication::platformName()), seconds);
        std::printf("%-50s %12s %12s\n", "engine", "peak RSS", "RSS at end");
        for (const QString& engine : engines)
            runProcess(engine, hd, seconds);
        return 0;
    }
    const QString uhd = buildCase(env, 9, 3840, 2160);
    std::printf("engine at 1920 x 1080, platform %s, %d s per case; times in ms, RSS in MiB\n",
                qPrintable(QGuiApplication::platformName()), seconds);
    const struct {
        const char* name;
        QString scr;
    } cases[] = {{"25 x 1920 x 1080", hd}, {"9 x 3840 x 2160", uhd}};
    for (const auto& c : cases) {
        std::printf("\n%s\n%-10s %6s %7s %7s %7s %7s %7s %7s %7s %7s %7s %8s %7s\n", c.name,
                    "pictures", "peakRSS", "changes", "median", "compose", "p95", "max", "frames",
                    "median", "p95", "max", "jump ms", "decodes");
        std::fflush(stdout);
        for (const bool held : {false, true}) {
            QStringList args{QStringLiteral("--case"), c.scr, QStringLiteral("--seconds"),
                             QString::number(seconds)};
            if (held)
                args << QStringLiteral("--all-held");
            if (fromEnv)
                args << QStringLiteral("--platform-from-env");
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), args);
            child.waitForFinished(-1);
        }
    }
    std::printf("\ntarget: frames at most 8 ms; 25 full-HD pictures in at most 100 MiB\n");
    return 0;
}
