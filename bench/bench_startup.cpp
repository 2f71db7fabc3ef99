// Start-up of the whole program, timed from outside as whole processes:
// the designer shown and left at once (TESSALOOM_EXIT_AFTER_START), with no
// design, with a clip alone (a 640 x 480 Motion JPEG AVI, and an H.264 MP4
// as a phone records it when gst-launch-1.0 can make one) and with 25
// pictures and a video, and the command line's
// --version, --help, list and build, each beside a bare Qt Widgets window
// (bench_bare_window) and, given its folder, another build of the program
// (say, the one before a change). The runs alternate between the programs,
// so a drifting machine moves all of them alike.
//
//   bench_startup [RUNS] [OTHER_BUILD_DIR]   (at least 5 runs; QT_QPA_PLATFORM:
//                                             offscreen unless set, so xvfb-run works)
//   bench_startup --designs DIR              writes the designs into DIR and
//                                             leaves, for a profiler's runs
#include "benchdesigns.h"
#include "tests/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Program {
    QString label;
    QString path;
};

struct Case {
    const char* what;
    QStringList args;
    bool designer; // shown and left at once; compared with the bare window
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall milliseconds of one run; negative when it failed.
double timeRun(const QString& program, const QStringList& args, bool designer,
               const QString& systemDir)
{
    // Each start finds the bundled files installed and no working copy, as
    // a second start after installing would.
    QFile::remove(systemDir + QStringLiteral("/tlm2.ini"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), systemDir);
    if (designer)
        env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAll().left(400).constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

// The 640 x 480 clip design with its clip as an H.264 MP4 of two seconds,
// or empty when this machine cannot encode one.
QString writePhoneClipDesign(const tlm::bench::BenchDesigns& designs, const QString& dir)
{
    const QString mp4 = dir + QStringLiteral("/phone.mp4");
    const QStringList args = QStringLiteral("-q videotestsrc num-buffers=50 ! "
                                            "video/x-raw,width=640,height=480,framerate=25/1 ! "
                                            "openh264enc ! h264parse ! mp4mux ! filesink")
                                 .split(QLatin1Char(' '))
                             << QStringLiteral("location=") + mp4;
    QProcess p;
    p.start(QStringLiteral("gst-launch-1.0"), args);
    if (!p.waitForFinished(60000) || !QFileInfo(mp4).isFile() || QFileInfo(mp4).size() == 0)
        return {};
    QByteArray design = tlm::test::readFile(designs.video640);
    design.replace(QFile::encodeName(QFileInfo(designs.video640).absolutePath()) + "/vga.avi",
                   QFile::encodeName(mp4));
    const QString path = dir + QStringLiteral("/phone.tlm");
    return design.contains(QFile::encodeName(mp4)) && tlm::test::writeFile(path, design)
               ? path
               : QString();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--designs") == 0) {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(dir);
        const tlm::bench::BenchDesigns d = tlm::bench::writeBenchDesigns(dir);
        std::printf("%s\n%s\n", qPrintable(d.start), qPrintable(d.pictures));
        return 0;
    }
    // Fewer than five runs make a median that one slow start moves.
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 11;
    std::vector<Program> programs{
        {QStringLiteral("this build"), QStringLiteral(TESSALOOM_EXECUTABLE)}};
    if (argc > 2)
        programs.push_back({QStringLiteral("other build"),
                            QDir(QString::fromLocal8Bit(argv[2])).filePath("tessaloom")});
    const QString bare = QStringLiteral(BARE_WINDOW_EXECUTABLE);

    tlm::test::TestEnvironment env;
    const tlm::bench::BenchDesigns designs = tlm::bench::writeBenchDesigns(env.path());
    const QString out = env.file(QStringLiteral("out.scr"));
    // The first start installs the bundled files; the timed ones find them.
    for (const Program& p : programs)
        timeRun(p.path, {}, true, env.systemDir());

    std::vector<Case> cases{
        {"designer, no design", {}, true},
        {"designer, a 640 x 480 AVI clip", {designs.video640}, true},
        {"designer, 25 pictures and a video", {designs.pictures}, true},
        {"--version", {QStringLiteral("--version")}, false},
        {"--help", {QStringLiteral("--help")}, false},
        {"list (start design)", {QStringLiteral("list"), designs.start}, false},
        {"build --scr --plain (25 pictures, video)",
         {QStringLiteral("build"), designs.pictures, QStringLiteral("--scr"), out,
          QStringLiteral("--plain")},
         false},
    };
    const QString phone = writePhoneClipDesign(designs, env.path());
    if (!phone.isEmpty())
        cases.insert(cases.begin() + 2, {"designer, a 640 x 480 H.264 MP4 clip", {phone}, true});
    std::printf("platform %s, %d runs each, medians in ms; x = to the bare window\n",
                qgetenv("QT_QPA_PLATFORM").constData(), runs);
    std::printf("%-42s %10s", "case", "bare");
    for (const Program& p : programs)
        std::printf(" %12s %6s", qPrintable(p.label), "x");
    std::printf("\n");
    for (const Case& c : cases) {
        std::vector<double> bareTimes;
        std::vector<std::vector<double>> times(programs.size());
        for (int i = 0; i < runs; ++i) {
            bareTimes.push_back(timeRun(bare, {QStringLiteral("--quit")}, false, env.systemDir()));
            for (std::size_t k = 0; k < programs.size(); ++k)
                times[k].push_back(timeRun(programs[k].path, c.args, c.designer, env.systemDir()));
        }
        const double b = median(bareTimes);
        std::printf("%-42s %10.1f", c.what, b);
        for (const auto& t : times) {
            const double m = median(t);
            std::printf(" %12.1f %5.2fx", m, m / b);
        }
        std::printf("\n");
    }
    return 0;
}
