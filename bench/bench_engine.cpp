// The screensaver engine at 1920 x 1080 in process, paced as a running
// screensaver is: ten seconds of a background wipe with a masked floating
// logo over it, for three kinds of wipe, and of 25 pictures that fade into
// each other under a 640 x 480 video at 25 frames per second. Prints the
// median, 95th percentile and longest frame (composing it and repainting
// what changed), the frames per second, and the CPU use of this process
// and, on an X server, of the server too.
//
//   bench_engine            offscreen
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench_engine --platform-from-env
//   bench_engine --kind 1   one case only (1, 5, 9 for the wipes, 25 for the fade)
//
// The video's frames are handed to the scene as the player hands them over,
// from pictures made beforehand: the decoder's share is in bench_saver.

#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginewindow.h"
#include "tests/enginefixture.h"

#if __has_include("engine/framepacer.h")
#include "engine/framepacer.h"
#define BENCH_HAVE_PACER 1
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

namespace {

double ownCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double cpuSecondsOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The Xvfb serving $DISPLAY (as xvfb-run starts it), or 0.
qint64 xServerPid()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        if (!args.isEmpty() && args.first().endsWith("Xvfb") && args.contains(display))
            return pid;
    }
    return 0;
}

struct Figures {
    int frames = 0;
    double medianMs = 0;
    double p95Ms = 0;
    double maxMs = 0;
    double fps = 0;
    double cpuPercent = 0;
    double serverPercent = -1;
};

Figures run(const TEngineDesign& design, qint64 seconds, const std::vector<QImage>& video)
{
    TEngineWindow window(design);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();

    std::vector<double> times;
    QElapsedTimer clock;
    QEventLoop loop;
    // The video's frames at 25 per second, as the player's signal brings them.
    QTimer videoTimer;
    videoTimer.setTimerType(Qt::PreciseTimer);
    int videoFrame = 0;
    QObject::connect(&videoTimer, &QTimer::timeout, [&] {
        window.scene().setVideoFrame(video[size_t(videoFrame++) % video.size()]);
    });
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
#ifdef BENCH_HAVE_PACER
    TFramePacer pacer;
    pacer.addWindow(&window);
    QObject::connect(&pacer, &TFramePacer::frameDrawn,
                     [&](qint64 ns) { times.push_back(double(ns) / 1e6); });
#else
    // The engine's earlier clock: a frame every 17 ms.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QElapsedTimer frame;
        frame.start();
        window.advanceTo(clock.elapsed());
        times.push_back(double(frame.nsecsElapsed()) / 1e6);
    });
#endif
    const qint64 server = xServerPid();
    const double cpu0 = ownCpuSeconds();
    const double server0 = cpuSecondsOf(server);
    clock.start();
#ifdef BENCH_HAVE_PACER
    pacer.start();
#else
    timer.start(17);
#endif
    if (!video.empty())
        videoTimer.start(40);
    loop.exec();
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = ownCpuSeconds() - cpu0;

    Figures f;
    f.frames = int(times.size());
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        f.medianMs = times[times.size() / 2];
        f.p95Ms = times[std::min(times.size() - 1, times.size() * 95 / 100)];
        f.maxMs = times.back();
    }
    f.fps = f.frames / wall;
    f.cpuPercent = 100.0 * cpu / wall;
    if (server > 0)
        f.serverPercent = 100.0 * (cpuSecondsOf(server) - server0) / wall;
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

    std::printf("engine at 1920 x 1080, 10 s per case, platform %s, %s\n",
                qPrintable(QGuiApplication::platformName()),
#ifdef BENCH_HAVE_PACER
                "frames when the picture changes"
#else
                "a frame every 17 ms"
#endif
    );
    std::printf("%-26s %7s %6s %10s %8s %8s %7s %7s\n", "case", "frames", "fps", "median ms",
                "p95 ms", "max ms", "CPU %", "X CPU %");
    const struct {
        int type;
        const char* name;
    } kinds[] = {{1, "Left to Right + logo"},
                 {5, "LeftTop to RightBottom + logo"},
                 {9, "Fade + logo"},
                 {25, "25 pictures, fade, video"}};
    for (const auto& kind : kinds) {
        if (onlyKind >= 0 && kind.type != onlyKind)
            continue;
        TDesignModel m;
        m.NoneScr = false;
        m.BgEnabled = true;
        std::vector<QImage> video;
        if (kind.type == 25) {
            // Fades of 141 ticks of 25 ms (3.5 s) with 1 s between them.
            m.BgImgCount = 25;
            for (int i = 0; i < 25; ++i) {
                const QString file = writeBmp(env.file(QStringLiteral("full%1.bmp").arg(i)), 1920,
                                              1080, 24, [i](int x, int y) {
                                                  return QColor((x + 31 * i) % 256,
                                                                (y + 17 * i) % 256, (7 * i) % 256);
                                              });
                m.Bg[size_t(i)] = BgPicture{file, 25, 1000, 9, 0, 0, false, false, false};
            }
            m.VideoScr = true;
            m.VideoFile = writeAvi(env.file(QStringLiteral("clip.avi")), 640, 480, 2);
            m.HSize = 640;
            m.VSize = 480;
            m.Pos = 3;
            for (int f = 0; f < 25; ++f) {
                QImage frame(640, 480, QImage::Format_RGB32);
                frame.fill(QColor(10 * f, 255 - 10 * f, 128));
                video.push_back(frame);
            }
        } else {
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
            m.Effect = 1;
            m.SpeedFg = 25;
            m.HStepFg = 3;
            m.VStepFg = 2;
        }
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
        const Figures f = run(design, 10, video);
        std::printf("%-26s %7d %6.1f %10.3f %8.3f %8.3f %7.1f %7.1f\n", kind.name, f.frames, f.fps,
                    f.medianMs, f.p95Ms, f.maxMs, f.cpuPercent, f.serverPercent);
        std::fflush(stdout);
    }
    std::printf("targets: p95 at most 8 ms, at most 60 frames per second\n");
    return 0;
}
