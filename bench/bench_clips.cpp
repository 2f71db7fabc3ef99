// Figures of clips converted for the target at build time, each beside its
// anchor: converting a 60 s 1080p H.264 clip for Linux (VP9 in WebM) and
// for Windows (H.264 in MP4) against gst-launch-1.0 running the same
// pipeline by hand, and a second build, which takes the conversion from the
// cache, against cat and fsync of the container it writes, in the build
// service and as the whole `tessaloom build` process; then the engine
// playing the converted clip full screen on an Xvfb of 1920 x 1080 against
// gst-launch-1.0 playbin of the same file, CPU from /proc. Beside the
// cached build, what its copy costs in the kernel and through a buffer.
//
//   bench_clips [SECONDS] [RUNS]
#include "bench/benchxserver.h"
#include "design/designlistwriter.h"
#include "distribute/clipconversion.h"
#include "formats/clipbaseline.h"
#include "formats/containerlayout.h"
#include "media/clipconverter.h"
#include "media/clipprobe.h"
#include "tests/buildfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace tlm;

namespace {

double runMs(const QString& program, const QStringList& args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A build through the service, timed; its failure is printed.
double buildMs(const tlm::test::TestEnvironment& env, const TDesignModel& model,
               TargetSystem system, const QString& target)
{
    QFile::remove(target);
    // No dirty pages of an earlier step pending, as for the anchor.
    ::sync();
    QElapsedTimer t;
    t.start();
    const tlm::test::ServiceBuild b = tlm::test::buildFor(env, model, system, target);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!b.result.ok())
        std::fprintf(stderr, "build failed: %s\n", qPrintable(b.result.message));
    return ms;
}

// The median of `runs` whole `tessaloom build` processes of `model`, each
// alternated with cat + fsync of the container it wrote into `copied`.
double wholeBuildMs(const QString& folder, const TDesignModel& model, TargetSystem system,
                    const QString& target, int runs, std::vector<double>& copied)
{
    TDesignList list;
    writeDesignList(model, list);
    const QString design = folder + QStringLiteral("/clip.tlm");
    tlm::test::writeFile(design, list.toBytes());
    QStringList args{QStringLiteral("build"), design, QStringLiteral("--scr"), target,
                     QStringLiteral("--plain")};
    if (system == TargetSystem::Windows)
        args << QStringLiteral("--for") << QStringLiteral("windows");
    const QString program = QStringLiteral(TESSALOOM_EXECUTABLE);
    const QString copy = folder + QStringLiteral("/copy.scr");
    std::vector<double> built;
    for (int i = 0; i < runs; ++i) {
        QFile::remove(target);
        ::sync();
        built.push_back(runMs(program, args));
        QFile::remove(copy);
        ::sync();
        copied.push_back(
            runMs(QStringLiteral("sh"),
                  {"-c", QStringLiteral("cat '%1' > '%2' && sync '%2'").arg(target, copy)}));
    }
    return median(built);
}

// Milliseconds to copy `source` into a new file at the offset the first
// stored file of a container has, and make it durable: in the kernel
// (copy_file_range) or through a buffer of 1 MiB, as the container writer
// can.
double copyAtPayloadMs(const QString& source, const QString& target, bool kernel)
{
    ::sync();
    QElapsedTimer t;
    t.start();
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(target).constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const qint64 length = QFileInfo(source).size();
    std::vector<char> buffer(kernel ? 0 : size_t(1) << 20);
    qint64 done = 0;
    while (in >= 0 && out >= 0 && done < length) {
        ssize_t n = 0;
        if (kernel) {
            loff_t from = done;
            loff_t to = container::kPayloadOffset + done;
            n = ::copy_file_range(in, &from, out, &to, size_t(length - done), 0);
        } else {
            n = ::pread(in, buffer.data(), buffer.size(), off_t(done));
            if (n > 0 && ::pwrite(out, buffer.data(), size_t(n),
                                  off_t(container::kPayloadOffset + done)) != n)
                n = -1;
        }
        if (n <= 0)
            break;
        done += n;
    }
    if (out >= 0)
        ::fdatasync(out);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    QFile::remove(target);
    if (done != length)
        std::fprintf(stderr, "copy of %s failed\n", qPrintable(source));
    return ms;
}

// The engine showing `scr` full screen beside gst-launch-1.0 playing `clip`
// in an X window, alternated, each on an X server of its own.
void playingFigures(const QString& scr, const QString& clip, int seconds, int runs)
{
    const int warmup = 2;
    const int measured = std::max(2, std::min(10, seconds - warmup - 2));
    const QString engine = QStringLiteral(TESSALOOM_ENGINE_EXECUTABLE);
    const QStringList gst{QStringLiteral("-q"), QStringLiteral("playbin"),
                          QStringLiteral("uri=file://") + clip,
                          QStringLiteral("video-sink=ximagesink")};
    std::vector<double> cpu[2][2];
    for (int r = 0; r < runs; ++r) {
        for (int which = 0; which < 2; ++which) {
            const auto s = which == 0 ? bench::measureOnXServer(engine, {scr, QStringLiteral("/s")},
                                                                warmup, measured)
                                      : bench::measureOnXServer(QStringLiteral("gst-launch-1.0"),
                                                                gst, warmup, measured);
            if (s) {
                cpu[which][0].push_back(s->engineCpu);
                cpu[which][1].push_back(s->serverCpu);
            }
        }
    }
    if (cpu[0][0].empty() || cpu[1][0].empty())
        return;
    const double engineAll = median(cpu[0][0]) + median(cpu[0][1]);
    const double gstAll = median(cpu[1][0]) + median(cpu[1][1]);
    std::printf("engine /s on Xvfb %dx%d   %6.2f %% + Xvfb %6.2f %%   gst-launch-1.0 playbin "
                "ximagesink %6.2f %% + Xvfb %6.2f %%   ratio %.3f process, %.3f with the server "
                "(target <= 1.2; medians of %d, %d s each)\n",
                bench::kScreenW, bench::kScreenH, median(cpu[0][0]), median(cpu[0][1]),
                median(cpu[1][0]), median(cpu[1][1]), median(cpu[0][0]) / median(cpu[1][0]),
                engineAll / gstAll, runs, measured);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Settings and files of the run in a folder of its own, the cache too.
    const tlm::test::TestEnvironment env;
    qputenv("HOME", env.path().toLocal8Bit());
    QTemporaryDir dir;
    const QString gst = QStringLiteral("gst-launch-1.0");
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    // The source: colour bars moving sideways, every frame new to the encoder.
    const QString source = dir.filePath(QStringLiteral("source.mp4"));
    const double madeMs =
        runMs(gst, {"-q", "videotestsrc", QStringLiteral("num-buffers=%1").arg(seconds * 30),
                    "pattern=smpte", "horizontal-speed=6", "!",
                    "video/x-raw,width=1920,height=1080,framerate=30/1", "!", "x264enc",
                    "speed-preset=ultrafast", "bitrate=12000", "!", "mp4mux", "!", "filesink",
                    "location=" + source});
    std::printf("source: %d s of 1920x1080 H.264 at 30 fps, %.1f MB (made in %.0f ms)\n", seconds,
                double(QFileInfo(source).size()) / 1e6, madeMs);

    TDesignModel model;
    model.setScreensaverType(ScreensaverType::Video);
    model.VideoFile = source;
    model.HSize = 640;
    model.VSize = 360;
    std::printf("(the machine is shared with other builds: figures vary from run to run)\n");
    for (TargetSystem system : {TargetSystem::Linux, TargetSystem::Windows}) {
        const bool forLinux = system == TargetSystem::Linux;
        const clip::System target = forLinux ? clip::System::Linux : clip::System::Windows;
        const QString container = dir.filePath(forLinux ? "linux.scr" : "windows.scr");
        // Windows plays the H.264 clip as it is: it converts the WebM the
        // Linux build made instead, as a clip from the web.
        if (!forLinux) {
            const QStringList webm = QDir(clipCacheFolder()).entryList({"*.webm"}, QDir::Files);
            if (webm.isEmpty())
                return 1;
            model.VideoFile = dir.filePath(QStringLiteral("source.webm"));
            QFile::copy(clipCacheFolder() + QLatin1Char('/') + webm.first(), model.VideoFile);
        }
        const clip::ClipFacts facts = probeClip(model.VideoFile);
        const clip::FrameSize size = clip::convertedSize(facts.width, facts.height, facts.rotation,
                                                         model.HSize, model.VSize);
        const double convertMs = buildMs(env, model, system, container);
        const QString byHand =
            dir.filePath(QStringLiteral("byhand.") + QLatin1String(clip::conversionSuffix(target)));
        QStringList args{"-q", "filesrc", "location=" + model.VideoFile, "!", "decodebin", "!"};
        args << clipLaunchChain({target, size.width, size.height}) << "!"
             << "filesink"
             << "location=" + byHand;
        const double handMs = runMs(gst, args);
        std::printf("%-7s %s conversion build %8.0f ms   gst-launch-1.0 same pipeline %8.0f ms   "
                    "ratio %.3f (target <= 1.05)\n",
                    forLinux ? "linux" : "windows", forLinux ? "H.264->VP9" : "VP9->H.264",
                    convertMs, handMs, convertMs / handMs);

        std::vector<double> cached;
        std::vector<double> copied;
        const QString copy = dir.filePath(QStringLiteral("copy.scr"));
        for (int i = 0; i < runs; ++i) {
            cached.push_back(buildMs(env, model, system, container));
            QFile::remove(copy);
            ::sync();
            copied.push_back(
                runMs(QStringLiteral("sh"),
                      {"-c", QStringLiteral("cat '%1' > '%2' && sync '%2'").arg(container, copy)}));
        }
        std::printf("%-7s cached build     %8.1f ms   cat + fsync of the %.1f MB container "
                    "%8.1f ms   ratio %.3f (target <= 1.1; medians of %d)\n",
                    forLinux ? "linux" : "windows", median(cached),
                    double(QFileInfo(container).size()) / 1e6, median(copied),
                    median(cached) / median(copied), runs);
        std::vector<double> wholeCopied;
        const QString whole = dir.filePath(forLinux ? "whole-linux.scr" : "whole-windows.scr");
        const double wholeMs = wholeBuildMs(dir.path(), model, system, whole, runs, wholeCopied);
        std::printf("%-7s cached `tessaloom build` process %8.1f ms   cat + fsync of the %.1f MB "
                    "container %8.1f ms   ratio %.3f (target <= 1.1; medians of %d)\n",
                    forLinux ? "linux" : "windows", wholeMs, double(QFileInfo(whole).size()) / 1e6,
                    median(wholeCopied), wholeMs / median(wholeCopied), runs);
        std::fflush(stdout);
        // The same container from a design naming the converted clip itself,
        // which the build probes with GStreamer and stores as it is.
        const QStringList kept =
            QDir(clipCacheFolder())
                .entryList({QStringLiteral("*.") + QLatin1String(clip::conversionSuffix(target))},
                           QDir::Files);
        if (!kept.isEmpty()) {
            TDesignModel direct = model;
            direct.VideoFile = clipCacheFolder() + QLatin1Char('/') + kept.first();
            std::vector<double> plain;
            for (int i = 0; i < runs; ++i)
                plain.push_back(buildMs(env, direct, system, container));
            std::printf("%-7s build naming the converted clip %8.1f ms (probed, stored as it "
                        "is; ratio to cat + fsync %.3f)\n",
                        forLinux ? "linux" : "windows", median(plain),
                        median(plain) / median(copied));
            std::vector<double> kernel;
            std::vector<double> buffered;
            const QString scratch = dir.filePath(QStringLiteral("copied.bin"));
            for (int i = 0; i < runs; ++i) {
                kernel.push_back(copyAtPayloadMs(direct.VideoFile, scratch, true));
                buffered.push_back(copyAtPayloadMs(direct.VideoFile, scratch, false));
            }
            std::printf("%-7s the clip at the payload offset + fdatasync: copy_file_range %.1f ms, "
                        "1 MiB pread/pwrite %.1f ms (medians of %d)\n",
                        forLinux ? "linux" : "windows", median(kernel), median(buffered), runs);
            if (forLinux)
                playingFigures(dir.filePath(QStringLiteral("whole-linux.scr")), direct.VideoFile,
                               seconds, runs);
        }
    }
    return 0;
}
