// The screensaver engine at 1920 x 1080: ten seconds of a background wipe
// with a masked floating logo over it, paced at 60 frames per second as a
// running screensaver is. Prints the median frame time (composing the frame
// and repainting what changed) and the process's CPU use.
//
//   bench_engine            offscreen
//   xvfb-run -a bench_engine --platform-from-env   on an X server
//   bench_engine --kind 1   one transition kind only (1, 5 or 9)

#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginewindow.h"
#include "tests/enginefixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Figures {
    int frames = 0;
    double medianMs = 0;
    double p95Ms = 0;
    double maxMs = 0;
    double fps = 0;
    double cpuPercent = 0;
    double composeMs = 0;
    double paintMs = 0;
};

Figures run(const TEngineDesign& design, qint64 offsetMs, qint64 seconds)
{
    TEngineWindow window(design);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> times;
    std::vector<double> composeTimes;
    std::vector<double> paintTimes;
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
        const QRegion dirty = window.scene().advanceTo(offsetMs + ms);
        const qint64 composed = frame.nsecsElapsed();
        if (!dirty.isEmpty())
            window.repaint(dirty);
        const qint64 painted = frame.nsecsElapsed();
        times.push_back(double(painted) / 1e6);
        composeTimes.push_back(double(composed) / 1e6);
        paintTimes.push_back(double(painted - composed) / 1e6);
    });
    const double cpu0 = cpuSeconds();
    clock.start();
    timer.start(17); // the engine's frame interval
    loop.exec();
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpu0;

    Figures f;
    f.frames = int(times.size());
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    f.composeMs = median(composeTimes);
    f.paintMs = median(paintTimes);
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        f.medianMs = times[times.size() / 2];
        f.p95Ms = times[times.size() * 95 / 100];
        f.maxMs = times.back();
    }
    f.fps = f.frames / wall;
    f.cpuPercent = 100.0 * cpu / wall;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    bool fromEnv = false;
    int onlyKind = -1;
    for (int i = 1; i < argc; ++i) {
        fromEnv = fromEnv || qstrcmp(argv[i], "--platform-from-env") == 0;
        if (qstrcmp(argv[i], "--kind") == 0 && i + 1 < argc)
            onlyKind = atoi(argv[++i]);
    }
    if (!fromEnv)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;

    const QString bg0 = writeBmp(env.file(QStringLiteral("bg0.bmp")), 1920, 1080, 24,
                                 [](int x, int y) { return QColor(x % 256, y % 256, 90); });
    const QString bg1 = writeBmp(env.file(QStringLiteral("bg1.bmp")), 240, 135, 24,
                                 [](int x, int y) { return QColor(200, x % 256, y % 256); });
    const QString logo =
        writeBmp(env.file(QStringLiteral("logo.bmp")), 200, 200, 24, [](int x, int y) {
            return (x - 100) * (x - 100) + (y - 100) * (y - 100) < 90 * 90 ? QColor(255, 220, 0)
                                                                           : QColor(0, 0, 0);
        });
    const QString mask =
        writeBmp(env.file(QStringLiteral("mask.bmp")), 200, 200, 24, [](int x, int y) {
            return (x - 100) * (x - 100) + (y - 100) * (y - 100) < 90 * 90 ? QColor(0, 0, 0)
                                                                           : QColor(255, 255, 255);
        });

    std::printf("engine at 1920 x 1080, 10 s per case, platform %s\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-24s %7s %6s %10s %8s %8s %8s %8s %6s\n", "transition", "frames", "fps",
                "median ms", "compose", "paint", "p95 ms", "max ms", "CPU %");
    const struct {
        int type;
        const char* name;
    } kinds[] = {{1, "Left to Right"}, {5, "LeftTop to RightBottom"}, {9, "Fade"}};
    for (const auto& kind : kinds) {
        if (onlyKind >= 0 && kind.type != onlyKind)
            continue;
        TDesignModel m;
        m.NoneScr = false;
        m.BgEnabled = true;
        m.BgImgCount = 2;
        m.Bg[0] = BgPicture{bg0, 25, 0, 0, 0, 0, false, false, false};
        // 100 ms per preview tick: every wipe here lasts longer than 10 s.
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
        const QString scr = env.file(QStringLiteral("Bench.scr"));
        buildScr(env, m, scr);
        TContainer container;
        TEngineDesign design;
        QString error;
        if (!container.open(scr) || !loadEngineDesign(container, &design, &error)) {
            std::fprintf(stderr, "bench_engine: %s%s\n", qPrintable(container.errorMessage()),
                         qPrintable(error));
            return 1;
        }
        // The second picture's transition begins after the first's "Cut".
        const Figures f = run(design, 25, 10);
        std::printf("%-24s %7d %6.1f %10.3f %8.3f %8.3f %8.3f %8.3f %6.1f\n", kind.name, f.frames,
                    f.fps, f.medianMs, f.composeMs, f.paintMs, f.p95Ms, f.maxMs, f.cpuPercent);
    }
    std::printf("targets: median at most 8 ms, at most 60 frames per second, under 15 %% of one "
                "core\n");
    return 0;
}
