// Whole screensaver processes on an X server of 1920 x 1080: for each design,
// the engine runs full screen ("/s") on a fresh Xvfb of its own, and the CPU
// time of the engine and of the X server (from /proc/PID/stat) is taken over
// the measuring time after a warm-up, with the engine's resident memory at
// the end. Two engines side by side, runs alternated: another build's (the
// "before") and this build's. Then the start-up of the configuration dialog
// ("/c") beside a bare Qt Widgets window, both timed from the start of the
// process until the X server maps its window.
//
//   bench_saver [--before DIR] [--seconds N] [--warmup N] [--runs N] [--only NAME]
//               [--keep DIR]
//
// --before names the folder of the other build's tessaloom-engine (default
// /work/baseline-bin); --only picks the cases whose name contains NAME;
// --keep leaves each case's container in DIR (case1.scr, ...) for profiling.

#include "bench/benchxserver.h"
#include "tests/enginefixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace tlm;
using namespace tlm::test;

namespace {

using bench::cpuSeconds;
using bench::displayEnvironment;
using bench::kScreenH;
using bench::kScreenW;
using bench::statusMiB;
using bench::XServer;

using bench::Sample;

std::optional<Sample> measure(const QString& engine, const QString& scr, int warmup, int seconds)
{
    return bench::measureOnXServer(engine, {scr, QStringLiteral("/s")}, warmup, seconds);
}

// Milliseconds from starting `program` until the X server maps a window of
// it; negative on failure.
double timeToWindow(const QString& program, const QStringList& args)
{
    XServer x;
    if (!x.ok())
        return -1;
    xcb_connection_t* c = xcb_connect(x.display().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return -1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    // A round trip: the server selects the events before the program starts.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QProcess p;
    p.setProcessEnvironment(displayEnvironment(x));
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    const int fd = xcb_get_file_descriptor(c);
    while (t.elapsed() < 20000) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
            std::free(e);
            if (mapped && ms < 0)
                ms = double(t.nsecsElapsed()) / 1e6;
        }
        if (ms >= 0 || xcb_connection_has_error(c))
            break;
        pollfd pf{fd, POLLIN, 0};
        ::poll(&pf, 1, 50);
    }
    p.kill();
    p.waitForFinished();
    xcb_disconnect(c);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

struct Case {
    const char* name;
    std::function<void(TDesignModel&, const TestEnvironment&)> design;
};

QColor gradient(int x, int y, int seed)
{
    return QColor((x + 37 * seed) % 256, (y + 11 * seed) % 256, (x + y + 53 * seed) % 256);
}

void addPicture(TDesignModel& m, const QString& file, int type, int speed, int hold)
{
    BgPicture& b = m.Bg[size_t(m.BgImgCount++)];
    b.BgFileName = file;
    b.BgTranstype = type;
    b.BgImgSpeed = speed;
    b.BgImgTrnTime = hold;
}

void addLogo(TDesignModel& m, const TestEnvironment& env, bool masked, int speed)
{
    m.ImageScr = true;
    m.ImageFile = writeBmp(env.file(QStringLiteral("logo.bmp")), 200, 200, 24, [](int x, int y) {
        return (x - 100) * (x - 100) + (y - 100) * (y - 100) < 90 * 90 ? QColor(255, 220, 0)
                                                                       : QColor(0, 0, 0);
    });
    if (masked) {
        m.MaskLoaded = true;
        m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 200, 200, 24, [](int x, int y) {
            return (x - 100) * (x - 100) + (y - 100) * (y - 100) < 90 * 90 ? QColor(0, 0, 0)
                                                                           : QColor(255, 255, 255);
        });
    }
    m.ImageWidth = 200;
    m.ImageHeight = 200;
    m.Effect = LogoEffect::Floating;
    m.SpeedFg = speed;
    m.HStepFg = 3;
    m.VStepFg = 2;
}

QString picture(const TestEnvironment& env, int i)
{
    const QString path = env.file(QStringLiteral("bg%1.bmp").arg(i));
    if (!QFileInfo::exists(path))
        writeBmp(path, kScreenW, kScreenH, 24, [i](int x, int y) { return gradient(x, y, i); });
    return path;
}

void addVideo(TDesignModel& m, const TestEnvironment& env)
{
    m.VideoScr = true;
    // Two seconds that loop, Motion JPEG as a camera writes it.
    m.VideoFile = writeAvi(
        env.file(QStringLiteral("clip.avi")), 640, 480, 50, 25, AviCodec::Mjpeg,
        [](int f, int x, int y) { return QColor((x + 5 * f) % 256, (y + 3 * f) % 256, 128); });
    m.HSize = 640;
    m.VSize = 480;
    m.Pos = VideoPosition::Center;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    QString beforeDir = QStringLiteral("/work/baseline-bin");
    int seconds = 20;
    int warmup = 4;
    int runs = 1;
    QString only;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--before"))
            beforeDir = args[++i];
        else if (args[i] == QLatin1String("--seconds"))
            seconds = args[++i].toInt();
        else if (args[i] == QLatin1String("--warmup"))
            warmup = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--only"))
            only = args[++i];
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
    }
    const QString before = beforeDir + QStringLiteral("/tessaloom-engine");
    const QString after = QStringLiteral(TESSALOOM_ENGINE_EXECUTABLE);
    if (!QFileInfo(before).isExecutable()) {
        std::fprintf(stderr, "bench_saver: no engine at %s\n", qPrintable(before));
        return 1;
    }
    TestEnvironment env;

    const Case cases[] = {
        {"still picture",
         [](TDesignModel& m, const TestEnvironment& e) {
             // One picture cut in at once, then shown for an hour.
             m.BgEnabled = true;
             addPicture(m, picture(e, 0), 0, 25, 3600000);
         }},
        {"pictures with transitions",
         [](TDesignModel& m, const TestEnvironment& e) {
             // Three pictures, each wiped in (141 ticks of 25 ms, 3.5 s, for
             // a straight wipe; 238, 6 s, for a diagonal) and shown for 4 s.
             m.BgEnabled = true;
             addPicture(m, picture(e, 0), 1, 25, 4000);
             addPicture(m, picture(e, 1), 5, 25, 4000);
             addPicture(m, picture(e, 2), 3, 25, 4000);
         }},
        {"floating logo, SpeedFg 100",
         [](TDesignModel& m, const TestEnvironment& e) { addLogo(m, e, false, 100); }},
        {"wipe + masked floating logo",
         [](TDesignModel& m, const TestEnvironment& e) {
             // A left-to-right wipe of 141 ticks of 250 ms: 35 s, longer
             // than warm-up and measuring time together.
             m.BgEnabled = true;
             addPicture(m, picture(e, 0), 0, 1, 0);
             addPicture(m, picture(e, 1), 1, 250, 1000);
             addLogo(m, e, true, 25);
         }},
        {"background + 640x480 25 fps video",
         [](TDesignModel& m, const TestEnvironment& e) {
             m.BgEnabled = true;
             addPicture(m, picture(e, 0), 0, 25, 3600000);
             addVideo(m, e);
         }},
        {"25 pictures + fade + video",
         [](TDesignModel& m, const TestEnvironment& e) {
             // Fades of 3.5 s with 1 s between them.
             m.BgEnabled = true;
             for (int i = 0; i < 25; ++i)
                 addPicture(m, picture(e, i), 9, 25, 1000);
             addVideo(m, e);
         }},
    };

    std::printf("whole engine processes full screen on Xvfb %d x %d; %d s warm-up, %d s measured, "
                "median of %d run(s), before and after alternated\n",
                kScreenW, kScreenH, warmup, seconds, runs);
    std::printf("before: %s\nafter:  %s\n", qPrintable(before), qPrintable(after));
    std::printf("%-36s %-7s %11s %11s %9s %9s\n", "design", "engine", "engine CPU%", "Xvfb CPU%",
                "RSS MiB", "peak MiB");
    int number = 0;
    for (const Case& c : cases) {
        ++number;
        if (!only.isEmpty() && !QString::fromLatin1(c.name).contains(only))
            continue;
        TDesignModel m;
        m.NoneScr = false;
        c.design(m, env);
        const QString scr = env.file(QStringLiteral("Bench.scr"));
        buildScr(env, m, scr);
        if (!keep.isEmpty()) {
            const QString kept = keep + QStringLiteral("/case%1.scr").arg(number);
            QFile::remove(kept);
            QFile::copy(scr, kept);
        }
        std::vector<Sample> results[2];
        for (int r = 0; r < runs; ++r) {
            for (int which = 0; which < 2; ++which) {
                const auto s = measure(which == 0 ? before : after, scr, warmup, seconds);
                if (s)
                    results[which].push_back(*s);
            }
        }
        for (int which = 0; which < 2; ++which) {
            auto pick = [&](double Sample::*field) {
                std::vector<double> v;
                for (const Sample& s : results[which])
                    v.push_back(s.*field);
                return median(v);
            };
            std::printf("%-36s %-7s %11.2f %11.2f %9.1f %9.1f\n", which == 0 ? c.name : "",
                        which == 0 ? "before" : "after", pick(&Sample::engineCpu),
                        pick(&Sample::serverCpu), pick(&Sample::rssMiB), pick(&Sample::peakMiB));
        }
        std::fflush(stdout);
    }

    // Start-up of "/c" beside a bare window, alternated, each on a fresh X server.
    if (only.isEmpty() || QStringLiteral("/c start-up").contains(only)) {
        TDesignModel m;
        m.NoneScr = false;
        m.BgEnabled = true;
        addPicture(m, picture(env, 0), 0, 25, 1000);
        const QString scr = env.file(QStringLiteral("Config.scr"));
        buildScr(env, m, scr);
        const QString bare = QStringLiteral(TESSALOOM_BARE_WINDOW_EXECUTABLE);
        std::vector<double> times[3];
        constexpr int kStarts = 11;
        for (int i = 0; i < kStarts; ++i) {
            times[0].push_back(timeToWindow(bare, {}));
            times[1].push_back(timeToWindow(before, {scr, QStringLiteral("/c")}));
            times[2].push_back(timeToWindow(after, {scr, QStringLiteral("/c")}));
        }
        const double base = median(times[0]);
        std::printf("\nstart until the window is mapped, median of %d, alternated\n", kStarts);
        std::printf("%-36s %8.1f ms\n", "bare Qt Widgets window", base);
        std::printf("%-36s %8.1f ms  %.2fx\n", "/c before", median(times[1]),
                    median(times[1]) / base);
        std::printf("%-36s %8.1f ms  %.2fx\n", "/c after", median(times[2]),
                    median(times[2]) / base);
    }
    std::printf("targets: still picture <= 1 %%, floating logo <= 3 %%, wipe + masked logo <= 8 "
                "%%, background + video <= 10 %% of a core; /c <= 1.5x a bare window\n");
    return 0;
}
