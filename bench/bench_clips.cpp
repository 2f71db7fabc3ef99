// Figures of clips converted for the target at build time, each beside its
// anchor: converting a 60 s 1080p H.264 clip for Linux (VP9 in WebM) and
// for Windows (H.264 in MP4) against gst-launch-1.0 running the same
// pipeline by hand, and a second build, which takes the conversion from the
// cache, against cat and fsync of the container it writes.
#include "design/designlistwriter.h"
#include "distribute/buildservice.h"
#include "distribute/clipconversion.h"
#include "distribute/zipmaster.h"
#include "formats/clipbaseline.h"
#include "media/clipconverter.h"
#include "media/clipprobe.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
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

double buildMs(const TDesignModel& model, TargetSystem system, const QString& target)
{
    TDesignList list;
    writeDesignList(model, list);
    BuildRequest request;
    request.target = target;
    request.personalised = false;
    request.system = system;
    TZipMaster zip;
    TBuildService service(zip);
    QFile::remove(target);
    QElapsedTimer t;
    t.start();
    const BuildResult r = service.build(model, list, request);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!r.ok())
        std::fprintf(stderr, "build failed: %s\n", qPrintable(r.message));
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // Every file of the run, settings and cache included, in one folder.
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("TESSALOOM_SYSTEM_DIR", (dir.path() + QStringLiteral("/system")).toLocal8Bit());
    QDir().mkpath(dir.path() + QStringLiteral("/system"));
    QApplication app(argc, argv);
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                           QStringLiteral("TessaloomSetup"));
        settings.setValue(QStringLiteral("Install_Directory"), dir.path());
    }
    const QString gst = QStringLiteral("gst-launch-1.0");
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;

    // The source: a moving test pattern with noise, so the encoders work
    // as on a camera's clip.
    const QString source = dir.filePath(QStringLiteral("source.mp4"));
    const double madeMs =
        runMs(gst, {"-q", "videotestsrc", QStringLiteral("num-buffers=%1").arg(seconds * 30),
                    "pattern=smpte", "horizontal-speed=6", "!",
                    "video/x-raw,width=1920,height=1080,framerate=30/1", "!", "x264enc",
                    "speed-preset=ultrafast", "bitrate=12000", "!", "mp4mux", "!", "filesink",
                    "location=" + source});
    std::printf("source: %d s of 1920x1080 H.264 at 30 fps, %.1f MB (made in %.0f ms)\n", seconds,
                double(QFileInfo(source).size()) / 1e6, madeMs);
    const QByteArray engine(200000, 'e');
    tlm::test::writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine);

    TDesignModel model;
    model.setScreensaverType(ScreensaverType::Video);
    model.VideoFile = source;
    model.HSize = 640;
    model.VSize = 360;
    const clip::ClipFacts facts = probeClip(source);
    const clip::FrameSize size =
        clip::convertedSize(facts.width, facts.height, facts.rotation, model.HSize, model.VSize);

    std::printf("(the machine is shared with other builds: figures vary from run to run)\n");
    for (TargetSystem system : {TargetSystem::Linux, TargetSystem::Windows}) {
        const bool forLinux = system == TargetSystem::Linux;
        if (!forLinux)
            tlm::test::writeFile(dir.filePath(QStringLiteral("entlmw.dll")), engine);
        const clip::System target = forLinux ? clip::System::Linux : clip::System::Windows;
        const QString container = dir.filePath(forLinux ? "linux.scr" : "windows.scr");
        if (!forLinux && engineTemplatePath(system).isEmpty()) {
            std::printf("%s: no engine template for Windows here, skipped\n", "windows");
            continue;
        }
        const double convertMs = buildMs(model, system, container);
        const QString byHand =
            dir.filePath(QStringLiteral("byhand.") + QLatin1String(clip::conversionSuffix(target)));
        QStringList args{"-q", "filesrc", "location=" + source, "!", "decodebin", "!"};
        args << clipLaunchChain({target, size.width, size.height}) << "!"
             << "filesink"
             << "location=" + byHand;
        const double handMs = runMs(gst, args);
        std::printf("%-7s conversion build %8.0f ms   gst-launch-1.0 same pipeline %8.0f ms   "
                    "ratio %.3f (target <= 1.05)\n",
                    forLinux ? "linux" : "windows", convertMs, handMs, convertMs / handMs);

        std::vector<double> cached;
        std::vector<double> copied;
        const QString copy = dir.filePath(QStringLiteral("copy.scr"));
        for (int i = 0; i < 5; ++i) {
            cached.push_back(buildMs(model, system, container));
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
    }
    return 0;
}
