// The screensaver engine at 1920 x 1080, its frames paced as a running
// screensaver paces them (a frame only when the picture changes, at most 60
// per second): ten seconds of a background wipe with a masked floating logo
// over it, the same with a 640 x 480 clip playing, once through the
// designer's preview player (frames decoded at the clip's size and scaled as
// they are shown) and once through the engine's own clip player, and 25
// full-screen pictures fading into each other under the clip. Prints the
// median, 95th percentile and longest frame (composing it and repainting
// what changed), the frames per second, and the CPU use of this process and,
// on an X server, of the server too.
//
//   bench_engine            offscreen
//   xvfb-run -a -s '-screen 0 1920x1080x24' bench_engine --platform-from-env
//   bench_engine --kind 1   one transition kind only (1, 5, 9; 25 for the fade case)
//   xvfb-run -a -s '-screen 0 1920x1080x24' bench_engine --process OLD NEW [SECONDS]
//       whole engines, OLD and NEW (tessaloom-engine programs), each playing
//       the video case's container full screen, taken in turns three times;
//       prints each one's CPU share read from /proc.
//   bench_engine --floor [--before ENGINE] [--runs N] [--seconds N]
//       whole engines full screen at 1920 x 1080 and 3840 x 2160, each on an
//       Xvfb of its own, showing a picture and the 640 x 480 clip, beside
//       `gst-launch-1.0 ... decodebin ! videoconvert ! ximagesink` playing
//       the same clip (the floor), runs alternated; prints the medians of
//       engine and X server CPU, their ratio to the floor and the engine's
//       resident memory. --before adds another build's engine beside them.

#include "bench/benchxserver.h"
#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginerun.h"
#include "engine/enginewindow.h"
#include "engine/framepacer.h"
#include "media/clipplayer.h"
#include "platform/errors.h"
#include "platform/video/videoplayer.h"
#include "tests/enginefixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

namespace {

// User plus system time of the whole process, including decoder threads, so a share computed from
// it can exceed 100 % on several cores. For example 1 s + 0 s and 500000 + 250000 microseconds
// give 1.75.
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
    double serverPercent = -1;
};

using bench::cpuSeconds;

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

enum class Player { None, Preview, Engine };

// Plays the container's clip into the window's scene as the engine does.
struct ClipFeed {
    std::unique_ptr<TVideoPlayer> preview;
    std::unique_ptr<TClipPlayer> engine;

    bool start(Player kind, const TContainer& container, TEngineWindow& window,
               const QString& extracted)
    {
        const QSize size = window.scene().videoRect().size();
        try {
            if (kind == Player::Preview) {
                preview = std::make_unique<TVideoPlayer>();
                preview->open(extracted);
                preview->setDisplayRect(QRect(QPoint(0, 0), size));
                TVideoPlayer* p = preview.get();
                QObject::connect(p, &TVideoPlayer::frameChanged, p,
                                 [p, &window] { window.scene().setVideoFrame(p->currentFrame()); });
                QObject::connect(p, &TVideoPlayer::notify, p, [p](TVideoPlayer::Notify n) {
                    if (n == TVideoPlayer::Notify::Successful)
                        p->play();
                });
                p->play();
            } else if (kind == Player::Engine) {
                engine = std::make_unique<TClipPlayer>();
                engine->setFrameSize(size);
                engine->open(mediaSource(container, container.video()));
                TClipPlayer* p = engine.get();
                QObject::connect(p, &TClipPlayer::frameChanged, p,
                                 [p, &window] { window.scene().setVideoFrame(p->currentFrame()); });
                p->play();
            }
        } catch (const TError& e) {
            std::fprintf(stderr, "bench_engine: %s\n", qPrintable(e.message()));
            return false;
        }
        return true;
    }
    int shown() const
    {
        return preview ? preview->framesShown() : engine ? engine->framesShown() : 0;
    }
};

Figures run(const TEngineDesign& design, qint64 seconds, const TContainer* container = nullptr,
            Player player = Player::None, const QString& extracted = {}, int* videoFrames = nullptr)
{
    TEngineWindow window(design);
    window.resize(1920, 1080);
    window.show();
    QCoreApplication::processEvents();
    ClipFeed feed;
    if (container && !feed.start(player, *container, window, extracted))
        return {};

    std::vector<double> times;
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    TFramePacer pacer;
    pacer.addWindow(&window);
    QObject::connect(&pacer, &TFramePacer::frameDrawn,
                     [&](qint64 ns) { times.push_back(double(ns) / 1e6); });
    const qint64 server = xServerPid();
    const double cpu0 = cpuSeconds();
    const double server0 = cpuSeconds(server);
    QElapsedTimer clock;
    clock.start();
    pacer.start();
    loop.exec();
    const double wall = double(clock.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpu0;
    const double server1 = cpuSeconds(server);
    if (videoFrames)
        *videoFrames = feed.shown();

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
    if (server > 0 && server0 >= 0 && server1 >= 0)
        f.serverPercent = 100.0 * (server1 - server0) / wall;
    return f;
}

// One whole engine playing `scr` full screen: its CPU share over `seconds`
// after a second to start.
double processCpuShare(const QString& engine, const QString& scr, int seconds)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(engine, {scr, QStringLiteral("/s")});
    if (!p.waitForStarted())
        return -1;
    QThread::sleep(1);
    const double c0 = cpuSeconds(p.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(unsigned(seconds));
    const double c1 = cpuSeconds(p.processId());
    const double elapsed = double(wall.elapsed()) / 1000.0;
    p.terminate();
    if (!p.waitForFinished(10000))
        p.kill();
    if (c0 < 0 || c1 < 0)
        return -1;
    return 100.0 * (c1 - c0) / elapsed;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The 640 x 480 clip in the middle of the screen.
void addCentredClip(TDesignModel& m, const QString& clip)
{
    m.VideoScr = true;
    m.VideoFile = clip;
    m.HSize = 640;
    m.VSize = 480;
    m.Pos = VideoPosition::Center;
}

// The floor comparison of --floor, at both screen sizes.
int runFloor(const TestEnvironment& env, const QString& before, int runs, int seconds)
{
    constexpr int kWarmup = 3;
    const QString clip = env.file(QStringLiteral("loop.avi"));
    const auto colour = [](int f, int x, int y) {
        return QColor((x + 4 * f) % 256, (y + 2 * f) % 256, 128);
    };
    writeAvi(clip, 640, 480, 50, 25, AviCodec::Mjpeg, colour);
    // The same frames for gst-launch, long enough not to end while measured.
    const QString anchorClip = env.file(QStringLiteral("anchor.avi"));
    writeAvi(anchorClip, 640, 480, 25 * (kWarmup + seconds + 5), 25, AviCodec::Mjpeg, colour);
    const QStringList anchor = {QStringLiteral("filesrc"), QStringLiteral("location=") + anchorClip,
                                QStringLiteral("!"),       QStringLiteral("decodebin"),
                                QStringLiteral("!"),       QStringLiteral("videoconvert"),
                                QStringLiteral("!"),       QStringLiteral("ximagesink")};
    struct Program {
        const char* label;
        QString path;
    };
    std::vector<Program> programs;
    if (!before.isEmpty())
        programs.push_back({"before", before});
    programs.push_back({"engine", QStringLiteral(TESSALOOM_ENGINE_EXECUTABLE)});
    programs.push_back({"gst", QStringLiteral("gst-launch-1.0")});

    std::printf("whole processes, picture + 640 x 480 MJPEG clip full screen, %d s warm-up, "
                "%d s measured, median of %d alternated runs\n",
                kWarmup, seconds, runs);
    std::printf("%-11s %-7s %11s %10s %9s %8s\n", "screen", "program", "process CPU%", "Xvfb CPU%",
                "sum CPU%", "RSS MiB");
    const QSize sizes[] = {{1920, 1080}, {3840, 2160}};
    for (const QSize size : sizes) {
        bench::screenWidth = size.width();
        bench::screenHeight = size.height();
        TDesignModel m;
        m.NoneScr = false;
        m.BgEnabled = true;
        m.BgImgCount = 1;
        m.Bg[0] =
            BgPicture{writeBmp(env.file(QStringLiteral("screen.bmp")), size.width(), size.height(),
                               24, [](int x, int y) { return QColor(x % 256, y % 256, 90); }),
                      25,
                      3600000,
                      0,
                      0,
                      0,
                      false,
                      false,
                      false};
        addCentredClip(m, clip);
        const QString scr = env.file(QStringLiteral("Floor.scr"));
        buildScr(env, m, scr);
        const QStringList saver = {scr, QStringLiteral("/s"), QStringLiteral("--mute")};
        std::vector<std::vector<bench::Sample>> samples(programs.size());
        for (int r = 0; r < runs; ++r) {
            for (size_t i = 0; i < programs.size(); ++i) {
                const bool gst = i + 1 == programs.size();
                if (const auto s = bench::measureOnXServer(programs[i].path, gst ? anchor : saver,
                                                           kWarmup, seconds))
                    samples[i].push_back(*s);
            }
        }
        auto pick = [&](size_t i, auto field) {
            std::vector<double> v;
            for (const bench::Sample& s : samples[i])
                v.push_back(field(s));
            return median(v);
        };
        const auto sum = [](const bench::Sample& s) { return s.engineCpu + s.serverCpu; };
        const double floor = pick(programs.size() - 1, sum);
        const QString screen = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        for (size_t i = 0; i < programs.size(); ++i) {
            std::printf("%-11s %-7s %11.2f %10.2f %9.2f %8.1f", i == 0 ? qPrintable(screen) : "",
                        programs[i].label,
                        pick(i, [](const bench::Sample& s) { return s.engineCpu; }),
                        pick(i, [](const bench::Sample& s) { return s.serverCpu; }), pick(i, sum),
                        pick(i, [](const bench::Sample& s) { return s.rssMiB; }));
            if (i + 1 < programs.size())
                std::printf("   %.2fx the floor", floor > 0 ? pick(i, sum) / floor : -1.0);
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    std::printf("targets: engine + Xvfb at most 1.1x gst-launch + Xvfb at both sizes; RSS at "
                "3840 x 2160 at most 200 MiB\n");
    return 0;
}

// The design shared by all cases: two backgrounds with transition `type` on the second, and a
// masked logo floating over them, so the wipe and the logo both have work to do. Only `type` and
// the video settings added by the caller differ between cases.
TDesignModel benchDesign(const QString& bg0, const QString& bg1, const QString& logo,
                         const QString& mask, int type)
{
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    m.BgImgCount = 2;
    m.Bg[0] = BgPicture{bg0, 25, 0, 0, 0, 0, false, false, false};
    // 100 ms per preview tick: every wipe here lasts longer than 10 s.
    m.Bg[1] = BgPicture{bg1, 100, 1000, type, 0, 0, true, true, true};
    m.ImageScr = true;
    m.ImageFile = logo;
    m.MaskLoaded = true;
    m.MaskFile = mask;
    // Matches the 200 x 200 pictures that main generates for the logo and the mask.
    m.ImageWidth = 200;
    m.ImageHeight = 200;
    m.Effect = LogoEffect::Floating;
    m.SpeedFg = 25;
    m.HStepFg = 3;
    m.VStepFg = 2;
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    bool fromEnv = false;
    int onlyKind = -1;
    QStringList engines;
    int processSeconds = 10;
    bool floor = false;
    QString before;
    int floorRuns = 5;
    int floorSeconds = 10;
    for (int i = 1; i < argc; ++i) {
        fromEnv = fromEnv || qstrcmp(argv[i], "--platform-from-env") == 0;
        floor = floor || qstrcmp(argv[i], "--floor") == 0;
        if (qstrcmp(argv[i], "--before") == 0 && i + 1 < argc)
            before = QString::fromLocal8Bit(argv[++i]);
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            floorRuns = std::max(1, atoi(argv[++i]));
        if (qstrcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            floorSeconds = std::max(1, atoi(argv[++i]));
        if (qstrcmp(argv[i], "--kind") == 0 && i + 1 < argc)
            onlyKind = atoi(argv[++i]);
        if (qstrcmp(argv[i], "--process") == 0 && i + 2 < argc) {
            engines = {QString::fromLocal8Bit(argv[i + 1]), QString::fromLocal8Bit(argv[i + 2])};
            i += 2;
            if (i + 1 < argc && argv[i + 1][0] != '-')
                processSeconds = atoi(argv[++i]);
        }
    }
    if (!fromEnv && engines.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment env;
    if (floor)
        return runFloor(env, before, floorRuns, floorSeconds);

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

    const QString clip = writeAvi(
        env.file(QStringLiteral("clip.avi")), 640, 480, 50, 25, AviCodec::Mjpeg,
        [](int f, int x, int y) { return QColor((x + 4 * f) % 256, (y + 2 * f) % 256, 128); });
    auto videoDesign = [&] {
        TDesignModel m = benchDesign(bg0, bg1, logo, mask, 1);
        addCentredClip(m, clip);
        return m;
    };

    if (!engines.isEmpty()) {
        const QString scr = env.file(QStringLiteral("Video.scr"));
        buildScr(env, videoDesign(), scr);
        std::printf("whole engines, full screen on %s, wipe + masked floating logo + 640 x 480 "
                    "MJPEG clip, %d s each\n",
                    qPrintable(QGuiApplication::platformName()), processSeconds);
        std::printf("%-6s %-50s %6s\n", "round", "engine", "CPU %");
        for (int round = 1; round <= 3; ++round) {
            for (const QString& engine : engines)
                std::printf("%-6d %-50s %6.1f\n", round, qPrintable(engine),
                            processCpuShare(engine, scr, processSeconds));
            std::fflush(stdout);
        }
        return 0;
    }

    std::printf("engine at 1920 x 1080, 10 s per case, platform %s, frames when the picture "
                "changes\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-26s %7s %6s %10s %8s %8s %7s %7s\n", "case", "frames", "fps", "median ms",
                "p95 ms", "max ms", "CPU %", "X CPU %");
    auto print = [](const char* name, const Figures& f) {
        std::printf("%-26s %7d %6.1f %10.3f %8.3f %8.3f %7.1f %7.1f", name, f.frames, f.fps,
                    f.medianMs, f.p95Ms, f.maxMs, f.cpuPercent, f.serverPercent);
    };
    const struct {
        int type;
        const char* name;
    } kinds[] = {{1, "Left to Right"}, {5, "LeftTop to RightBottom"}, {9, "Fade"}};
    for (const auto& kind : kinds) {
        if (onlyKind >= 0 && kind.type != onlyKind)
            continue;
        const TDesignModel m = benchDesign(bg0, bg1, logo, mask, kind.type);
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
        print(kind.name, run(design, 10));
        std::printf("\n");
        std::fflush(stdout);
    }
    if (onlyKind < 0 || onlyKind == 1) {
        const QString scr = env.file(QStringLiteral("Video.scr"));
        buildScr(env, videoDesign(), scr);
        TContainer container;
        TEngineDesign design;
        QString error;
        if (!container.open(scr) || !loadEngineDesign(container, &design, &error)) {
            std::fprintf(stderr, "bench_engine: %s%s\n", qPrintable(container.errorMessage()),
                         qPrintable(error));
            return 1;
        }
        // The old engine played a copy of the clip; the new one reads it in place.
        const QString extracted = env.file(QStringLiteral("extracted.avi"));
        if (!tlm::test::writeFile(extracted, container.bytes(container.video()))) {
            std::fprintf(stderr, "bench_engine: cannot write %s\n", qPrintable(extracted));
            return 1;
        }
        const struct {
            Player player;
            const char* name;
        } players[] = {{Player::Preview, "LtoR + clip, preview player"},
                       {Player::Engine, "LtoR + clip, engine player"}};
        for (const auto& p : players) {
            int videoFrames = 0;
            const Figures f = run(design, 10, &container, p.player, extracted, &videoFrames);
            print(p.name, f);
            std::printf("  (%d clip frames)\n", videoFrames);
            std::fflush(stdout);
        }
    }
    if (onlyKind < 0 || onlyKind == 25) {
        // 25 pictures of the screen's size fading into each other (141 ticks
        // of 25 ms, 3.5 s, with 1 s between fades) under the clip.
        TDesignModel m;
        m.NoneScr = false;
        m.BgEnabled = true;
        m.BgImgCount = 25;
        for (int i = 0; i < 25; ++i) {
            const QString file = writeBmp(
                env.file(QStringLiteral("full%1.bmp").arg(i)), 1920, 1080, 24, [i](int x, int y) {
                    return QColor((x + 31 * i) % 256, (y + 17 * i) % 256, (7 * i) % 256);
                });
            m.Bg[size_t(i)] = BgPicture{file, 25, 1000, 9, 0, 0, false, false, false};
        }
        addCentredClip(m, clip);
        const QString scr = env.file(QStringLiteral("Fade.scr"));
        buildScr(env, m, scr);
        TContainer container;
        TEngineDesign design;
        QString error;
        if (!container.open(scr) || !loadEngineDesign(container, &design, &error)) {
            std::fprintf(stderr, "bench_engine: %s%s\n", qPrintable(container.errorMessage()),
                         qPrintable(error));
            return 1;
        }
        int videoFrames = 0;
        const Figures f = run(design, 10, &container, Player::Engine, {}, &videoFrames);
        print("25 pictures, fade, clip", f);
        std::printf("  (%d clip frames)\n", videoFrames);
    }
    std::printf("targets: p95 at most 8 ms, at most 60 frames per second\n");
    return 0;
}
