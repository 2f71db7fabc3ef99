// Figures of clips converted for the target at build time, each beside its
// anchor: converting a 60 s 1080p H.264 clip for Linux (VP9 in WebM) and
// for Windows (H.264 in MP4) against gst-launch-1.0 running the same
// pipeline by hand, and a second build, which takes the conversion from the
// cache, against cat and fsync of the container it writes.
#include "distribute/clipconversion.h"
#include "formats/clipbaseline.h"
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
    QElapsedTimer t;
    t.start();
    const tlm::test::ServiceBuild b = tlm::test::buildFor(env, model, system, target);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!b.result.ok())
        std::fprintf(stderr, "build failed: %s\n", qPrintable(b.result.message));
    return ms;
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
        for (int i = 0; i < 5; ++i) {
            cached.push_back(buildMs(env, model, system, container));
            QFile::remove(copy);
            copied.push_back(
                runMs(QStringLiteral("sh"),
                      {"-c", QStringLiteral("cat '%1' > '%2' && sync '%2'").arg(container, copy)}));
        }
        std::printf("%-7s cached build     %8.1f ms   cat + fsync of the %.1f MB container "
                    "%8.1f ms   ratio %.3f (target <= 1.1; medians of 5)\n",
                    forLinux ? "linux" : "windows", median(cached),
                    double(QFileInfo(container).size()) / 1e6, median(copied),
                    median(cached) / median(copied));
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
            for (int i = 0; i < 5; ++i)
                plain.push_back(buildMs(env, direct, system, container));
            std::printf("%-7s build naming the converted clip %8.1f ms (probed, stored as it "
                        "is; ratio to cat + fsync %.3f)\n",
                        forLinux ? "linux" : "windows", median(plain),
                        median(plain) / median(copied));
        }
    }
    return 0;
}
