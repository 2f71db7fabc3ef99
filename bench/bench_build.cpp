// What building costs as whole commands: `tessaloom build` run as a program,
// today's binary (--baseline) beside this one, alternated with the anchors
// `cat` and `cat` + fsync of the same files, in the same run. Each figure is
// the median of --runs runs; wall time, CPU time (user + system) and peak
// resident memory come from wait4().
//
//  - plain .scr builds of generated media of --sizes megabytes each
//    (25 backgrounds of about 1 MB, 10 sounds of 5 MB, the rest one video),
//    and one with a --big-video-mb video;
//  - --zip builds beside `zip -9` and `pigz --zip -9` (then fsync, as the
//    build's archive is synced) of the container the archive holds, on all
//    cores and pinned to two (taskset -c --pin, 0,1 unless told);
//  - --setup builds, for their peak memory;
//  - the time to the first byte written for a design of pictures alone,
//    beside `cat`'s (--no-first leaves it out);
//  - `tessaloom list` of each design: starting and opening it alone, the
//    floor below which no build of that design can go.
//
//   bench_build [--baseline PATH] [--sizes 100,500,1000] [--big-video-mb 1536]
//               [--zip-mb 250] [--runs 3] [--no-first] [--no-scr] [--no-zip]
//               [--pin 0,1] [--pinned-only]
#include "app/configform.h"
#include "bench/benchmedia.h"
#include "distribute/paralleldeflate.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace tlm;

namespace {

struct Run {
    double wall = -1; // seconds
    double cpu = -1;  // user + system seconds
    double rssMiB = -1;
    bool ok = false;
};

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Starts `args` (found in PATH), standard output to `out` when given and
// standard error to nowhere; `*start` is the clock just before. The
// process, or -1.
pid_t startProcess(const QStringList& args, const QString& out, double* start)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray outName = QFile::encodeName(out.isEmpty() ? QStringLiteral("/dev/null") : out);
    posix_spawn_file_actions_addopen(&actions, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Messages of the children (audio devices missing here) would bury the figures.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    *start = now();
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// Runs `args` (standard output to `out` when given) and waits for it. CPU
// time and peak memory come from /usr/bin/time, the child's own parent: a
// child spawned from this process would count this process's memory as its
// own peak.
Run spawn(const QStringList& args, const QString& out = {})
{
    static const QString stats =
        QDir::tempPath() +
        QStringLiteral("/bench_build.%1.time").arg(QCoreApplication::applicationPid());
    QStringList full{QStringLiteral("/usr/bin/time"), QStringLiteral("-f"),
                     QStringLiteral("%M %U %S"), QStringLiteral("-o"), stats};
    full << args;
    Run r;
    double start = 0;
    const pid_t pid = startProcess(full, out, &start);
    if (pid < 0)
        return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.wall = now() - start;
    QFile f(stats);
    if (f.open(QIODevice::ReadOnly)) {
        // A failed command puts a line of its own before the figures.
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        const QList<QByteArray> v = lines.last().split(' ');
        if (v.size() == 3) {
            r.rssMiB = v[0].toDouble() / 1024.0;
            r.cpu = v[1].toDouble() + v[2].toDouble();
        }
    }
    QFile::remove(stats);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Every timed step starts with no dirty pages of an earlier one pending.
void settle()
{
    ::sync();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Series {
    std::vector<double> wall, cpu, rss;
    bool failed = false;
    void add(const Run& r)
    {
        failed |= !r.ok;
        wall.push_back(r.wall);
        cpu.push_back(r.cpu);
        rss.push_back(r.rssMiB);
    }
    double w() const { return median(wall); }
    double c() const { return median(cpu); }
    double m() const { return rss.empty() ? -1 : *std::max_element(rss.begin(), rss.end()); }
};

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// A design of generated media in `dir`, written as a design file.
struct Media {
    QStringList files;
    qint64 total = 0;
    qint64 largestPicture = 0;
    QString design;
};

// A video of `videoBytes` (none when 0) and `sounds` sounds of 5 MiB beside
// the 25 backgrounds.
Media makeMedia(TConfigForm& form, const QString& dir, qint64 videoBytes, int sounds)
{
    Media media;
    form.prepareDesignList();
    TDesignModel& m = form.model();
    m = TDesignModel();
    m.BgEnabled = true;
    m.BgImgCount = 25;
    for (int i = 0; i < 25; ++i) {
        const QString p = dir + QStringLiteral("/bg%1.bmp").arg(i);
        if (!QFileInfo::exists(p))
            test::writeBmp(p, 591, 591, 24, [i](int x, int y) {
                return QColor(((x ^ y) + i * 7) & 0xff, (y * 2 + i) & 0xff, (x + i * 13) & 0xff);
            });
        m.Bg[size_t(i)].BgFileName = p;
        media.files << p;
        media.largestPicture = std::max(media.largestPicture, QFileInfo(p).size());
    }
    m.NoneScr = videoBytes == 0;
    m.VideoScr = videoBytes > 0;
    m.VideoFile = videoBytes > 0 ? dir + QStringLiteral("/clip.avi") : QString();
    // A real clip whose RIFF ends with a "JUNK" chunk holding the bulk:
    // opening the design checks what the video is, and players skip junk.
    if (videoBytes > 0) {
        QByteArray head = test::makeAvi(64, 48, 5, 25);
        videoBytes = std::max<qint64>(videoBytes, head.size() + 8);
        qToLittleEndian(quint32(videoBytes - 8), head.data() + 4);
        char junk[8] = {'J', 'U', 'N', 'K'};
        qToLittleEndian(quint32(videoBytes - head.size() - 8), junk + 4);
        head.append(junk, 8);
        bench::writeVideo(m.VideoFile, videoBytes, head);
        media.files << m.VideoFile;
    }
    m.AudioEnabled = sounds > 0;
    m.AudioNo = sounds;
    for (int j = 0; j < sounds; ++j) {
        const QString p = dir + QStringLiteral("/track%1.wav").arg(j);
        if (!QFileInfo::exists(p))
            bench::writeWav(p, qint64(5) << 20, j);
        m.Audio[size_t(j)].AudioFile = p;
        media.files << p;
    }
    for (const QString& f : std::as_const(media.files))
        media.total += QFileInfo(f).size();
    form.CreateFileList();
    media.design = dir + QStringLiteral("/design.tlm");
    test::writeFile(media.design, form.designList().toBytes());
    return media;
}

// Milliseconds from just before `args` starts to its first write to a
// regular file in `dir` (noted by the preloaded firstwrite library), with
// standard output to `out` when given; negative when it wrote none there.
// `*whole` is the time to its end.
double firstWrite(const QStringList& args, const QString& dir, const QString& out = {},
                  double* whole = nullptr)
{
    const QString log =
        QDir::tempPath() +
        QStringLiteral("/bench_build.%1.first").arg(QCoreApplication::applicationPid());
    QFile::remove(log);
    qputenv("TESSALOOM_FIRST_WRITE_DIR", QFile::encodeName(dir));
    qputenv("TESSALOOM_FIRST_WRITE_LOG", QFile::encodeName(log));
    qputenv("LD_PRELOAD", FIRST_WRITE_LIBRARY);
    double start = 0;
    const pid_t pid = startProcess(args, out, &start);
    qunsetenv("LD_PRELOAD");
    qunsetenv("TESSALOOM_FIRST_WRITE_DIR");
    qunsetenv("TESSALOOM_FIRST_WRITE_LOG");
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (whole)
        *whole = (now() - start) * 1000.0;
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const double written = f.readAll().trimmed().toDouble() / 1e9;
    f.close();
    QFile::remove(log);
    return (written - start) * 1000.0;
}

// Time to the first byte written for a design of pictures alone (no clip,
// no sounds) beside `cat` of the same files, alternated in one loop, with
// the bare Qt Core program's whole run as the floor of any Qt program.
void firstWrites(const QStringList& programs, const QString& dir, const Media& media, int runs)
{
    const QString catOut = dir + QStringLiteral("/cat.out");
    const QString scr = dir + QStringLiteral("/first.scr");
    QStringList catArgs{QStringLiteral("cat")};
    catArgs << media.files;
    spawn(catArgs, catOut);
    std::vector<double> cat, bare;
    std::vector<std::vector<double>> builds(size_t(programs.size()));
    for (int r = 0; r < runs; ++r) {
        QFile::remove(catOut);
        settle();
        cat.push_back(firstWrite(catArgs, dir, catOut));
        double whole = -1;
        firstWrite({QStringLiteral(BARE_CORE_EXECUTABLE), QStringLiteral("--quit")}, dir, {},
                   &whole);
        bare.push_back(whole);
        for (int p = 0; p < programs.size(); ++p) {
            QFile::remove(scr);
            settle();
            builds[size_t(p)].push_back(
                firstWrite({programs[p], QStringLiteral("build"), media.design,
                            QStringLiteral("--scr"), scr, QStringLiteral("--plain")},
                           dir));
        }
    }
    QFile::remove(scr);
    QFile::remove(catOut);
    std::printf("first byte written, 25 pictures, no clip or sounds (%.0f MiB; target 15 ms):\n",
                mib(media.total));
    std::printf("  %-28s %8.2f ms\n", "cat", median(cat));
    std::printf("  %-28s %8.2f ms (its whole run)\n", "bare Qt Core program", median(bare));
    for (int p = 0; p < programs.size(); ++p)
        std::printf("  %-28s %8.2f ms\n",
                    qPrintable(p == 0 && programs.size() > 1 ? QStringLiteral("today's build")
                                                             : QStringLiteral("this build")),
                    median(builds[size_t(p)]));
    std::fflush(stdout);
}

void plainBuilds(const QStringList& programs, const QString& dir, const Media& media, int runs)
{
    const QString catOut = dir + QStringLiteral("/cat.out");
    const QString scr = dir + QStringLiteral("/out.scr");
    Series cat, catSync;
    std::vector<Series> builds(size_t(programs.size()));
    QStringList catArgs{QStringLiteral("cat")};
    catArgs << media.files;
    spawn(catArgs, catOut); // the media into the page cache for all
    for (int r = 0; r < runs; ++r) {
        QFile::remove(catOut);
        settle();
        cat.add(spawn(catArgs, catOut));

        QFile::remove(catOut);
        settle();
        Run c = spawn(catArgs, catOut);
        const Run s = spawn({QStringLiteral("sync"), catOut});
        c.wall += s.wall;
        c.cpu += s.cpu;
        c.ok &= s.ok;
        catSync.add(c);

        for (int p = 0; p < programs.size(); ++p) {
            // As cat writes a new file, so does each build.
            QFile::remove(scr);
            settle();
            builds[size_t(p)].add(spawn({programs[p], QStringLiteral("build"), media.design,
                                         QStringLiteral("--scr"), scr, QStringLiteral("--plain")}));
        }
    }
    const qint64 size = QFileInfo(scr).size();
    QFile::remove(scr);
    QFile::remove(catOut);
    std::printf("media %.0f MiB in %d files (largest picture %.1f MiB), container %.0f MiB:\n",
                mib(media.total), int(media.files.size()), mib(media.largestPicture), mib(size));
    // What the program costs before it builds anything: starting, opening
    // the design (its pictures, sounds and video as the pages show them).
    for (int p = 0; p < programs.size(); ++p) {
        Series open;
        for (int r = 0; r < runs; ++r)
            open.add(spawn({programs[p], QStringLiteral("list"), media.design}));
        std::printf("  %-28s %8.3f s  cpu %6.3f s  peak %7.1f MiB (the floor of a build)\n",
                    qPrintable(p == 0 && programs.size() > 1 ? QStringLiteral("today's list")
                                                             : QStringLiteral("this list")),
                    open.w(), open.c(), open.m());
    }
    std::printf("  %-28s %8.3f s  %6.1f MiB peak\n", "cat", cat.w(), cat.m());
    std::printf("  %-28s %8.3f s\n", "cat + fsync", catSync.w());
    for (int p = 0; p < programs.size(); ++p) {
        const Series& b = builds[size_t(p)];
        std::printf("  %-28s %8.3f s  %5.2fx cat+fsync  %5.2fx cat  cpu %6.3f s  peak %7.1f MiB"
                    " (bound 64 + %.1f)%s\n",
                    qPrintable(p == 0 && programs.size() > 1 ? QStringLiteral("today's build")
                                                             : QStringLiteral("this build")),
                    b.w(), b.w() / catSync.w(), b.w() / cat.w(), b.c(), b.m(),
                    mib(media.largestPicture), b.failed ? "  FAILED" : "");
    }
    std::fflush(stdout);
}

struct ZipCores {
    QString pin = QStringLiteral("0,1");
    bool pinnedOnly = false;
};

void zipBuilds(const QStringList& programs, const QString& dir, const Media& media, int runs,
               const ZipCores& cores)
{
    const QString bmp = test::writeBmp(dir + QStringLiteral("/config.bmp"), 279, 63, 24);
    const QString scr = dir + QStringLiteral("/zipped.scr");
    const QString infoZip = dir + QStringLiteral("/infozip.zip");
    const QString ours = dir + QStringLiteral("/ours.zip");
    const QString pigzZip = dir + QStringLiteral("/pigz.zip");
    const QString pigz = QStandardPaths::findExecutable(QStringLiteral("pigz"));
    const QString setup = dir + QStringLiteral("/Setup.exe");
    // The container the archive holds: the same personalised build.
    spawn({programs.last(), QStringLiteral("build"), media.design, QStringLiteral("--scr"), scr,
           QStringLiteral("--config-bitmap"), bmp});
    const qint64 containerSize = QFileInfo(scr).size();
    struct Case {
        QString name;
        QStringList prefix;
        int cores; // pigz counts the machine's processors, not the ones it may use
    };
    QList<Case> cases;
    if (!cores.pinnedOnly)
        cases.append({QStringLiteral("all cores"), {}, usableCoreCount()});
    cases.append({QStringLiteral("taskset -c ") + cores.pin,
                  {QStringLiteral("taskset"), QStringLiteral("-c"), cores.pin},
                  int(cores.pin.split(QLatin1Char(',')).size())});
    std::printf("zip of a %.0f MiB container (%d runs):\n", mib(containerSize), runs);
    for (const Case& c : cases) {
        Series zip9, pigz9;
        std::vector<Series> zips(size_t(programs.size()));
        qint64 zip9Size = 0;
        qint64 pigzSize = 0;
        std::vector<qint64> sizes(size_t(programs.size()));
        for (int r = 0; r < runs; ++r) {
            QFile::remove(infoZip);
            settle();
            zip9.add(spawn(c.prefix + QStringList{QStringLiteral("zip"), QStringLiteral("-9"),
                                                  QStringLiteral("-j"), QStringLiteral("-q"),
                                                  infoZip, scr}));
            zip9Size = QFileInfo(infoZip).size();
            if (!pigz.isEmpty()) {
                QFile::remove(pigzZip);
                settle();
                pigz9.add(
                    spawn(c.prefix + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                 QStringLiteral("\"$0\" --zip -9 -c -p \"$1\" "
                                                                "\"$2\" > \"$3\" && sync \"$3\""),
                                                 pigz, QString::number(c.cores), scr, pigzZip}));
                pigzSize = QFileInfo(pigzZip).size();
            }
            for (int p = 0; p < programs.size(); ++p) {
                QFile::remove(ours);
                settle();
                zips[size_t(p)].add(
                    spawn(c.prefix + QStringList{programs[p], QStringLiteral("build"), media.design,
                                                 QStringLiteral("--zip"), ours,
                                                 QStringLiteral("--config-bitmap"), bmp}));
                sizes[size_t(p)] = QFileInfo(ours).size();
            }
        }
        std::printf("  %s:\n", qPrintable(c.name));
        std::printf("    %-26s %8.3f s  cpu %7.3f s  %lld bytes  peak %6.1f MiB\n", "zip -9",
                    zip9.w(), zip9.c(), static_cast<long long>(zip9Size), zip9.m());
        if (!pigz9.wall.empty())
            std::printf("    %-26s %8.3f s  cpu %7.3f s  %lld bytes  peak %6.1f MiB%s\n",
                        qPrintable(QStringLiteral("pigz --zip -9 -p %1 + sync").arg(c.cores)),
                        pigz9.w(), pigz9.c(), static_cast<long long>(pigzSize), pigz9.m(),
                        pigz9.failed ? "  FAILED" : "");
        for (int p = 0; p < programs.size(); ++p) {
            const Series& z = zips[size_t(p)];
            std::printf(
                "    %-26s %8.3f s  cpu %7.3f s  %lld bytes  peak %6.1f MiB: %.2fx the "
                "time, %.2fx the cpu, %+lld bytes (%+.4f%%)%s\n",
                qPrintable(p == 0 && programs.size() > 1 ? QStringLiteral("today's build --zip")
                                                         : QStringLiteral("this build --zip")),
                z.w(), z.c(), static_cast<long long>(sizes[size_t(p)]), z.m(), z.w() / zip9.w(),
                z.c() / zip9.c(), static_cast<long long>(sizes[size_t(p)] - zip9Size),
                100.0 * double(sizes[size_t(p)] - zip9Size) / double(zip9Size),
                z.failed ? "  FAILED" : "");
            if (!pigz9.wall.empty())
                std::printf("    %-26s %.2fx pigz's time (target <= 1.0x), %.2fx its cpu\n", "",
                            z.w() / pigz9.w(), z.c() / pigz9.c());
        }
        std::fflush(stdout);
    }
    if (cores.pinnedOnly)
        runs = 0; // the setup packages' figures are not asked for
    else
        std::printf("setup package (%d runs):\n", runs);
    for (int p = 0; p < programs.size() && runs > 0; ++p) {
        Series s;
        for (int r = 0; r < runs; ++r) {
            QFile::remove(setup);
            settle();
            s.add(spawn({programs[p], QStringLiteral("build"), media.design,
                         QStringLiteral("--setup"), setup, QStringLiteral("--name"),
                         QStringLiteral("Bench"), QStringLiteral("--config-bitmap"), bmp}));
        }
        std::printf("  %-28s %8.3f s  cpu %7.3f s  package %.1f MiB  peak %6.1f MiB%s\n",
                    qPrintable(p == 0 && programs.size() > 1 ? QStringLiteral("today's --setup")
                                                             : QStringLiteral("this --setup")),
                    s.w(), s.c(), mib(QFileInfo(setup).size()), s.m(), s.failed ? "  FAILED" : "");
    }
    for (const QString& f : {scr, infoZip, ours, pigzZip, setup})
        QFile::remove(f);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString baseline = QStringLiteral("/work/baseline-bin/tessaloom");
    QList<int> sizes{100, 500, 1000};
    int bigVideoMb = 1536;
    int zipMb = 250;
    int runs = 3;
    ZipCores zipCores;
    const QStringList args = app.arguments();
    zipCores.pinnedOnly = args.contains(QStringLiteral("--pinned-only"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--baseline"))
            baseline = args[i + 1];
        if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString& s : args[i + 1].split(QLatin1Char(',')))
                sizes << s.toInt();
        }
        if (args[i] == QLatin1String("--big-video-mb"))
            bigVideoMb = args[i + 1].toInt();
        if (args[i] == QLatin1String("--zip-mb"))
            zipMb = args[i + 1].toInt();
        if (args[i] == QLatin1String("--pin"))
            zipCores.pin = args[i + 1];
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QStringList programs;
    if (!baseline.isEmpty() && QFileInfo(baseline).isExecutable())
        programs << baseline;
    programs << QStringLiteral(TESSALOOM_EXECUTABLE);

    // The children find the engine template, the unzip library and the
    // installation folder where this process put them.
    test::TestEnvironment env;
    {
        QByteArray engine(500000, '\0');
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(engine.data()), engine.size() / 4);
        test::writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine);
        test::writeFile(systemFilePath(QStringLiteral("Unzdll.dll")), QByteArray(60000, 'u'));
        const QString install = env.file(QStringLiteral("install"));
        QDir().mkpath(install);
        test::writeFile(install + QStringLiteral("/setup.exe"), QByteArray(300000, 's'));
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                  QStringLiteral("TessaloomSetup"))
            .setValue(QStringLiteral("Install_Directory"), install);
    }
    std::printf("programs: %s\n", qPrintable(programs.join(QStringLiteral(" | "))));
    std::printf("each figure the median of %d runs, steps alternated; peak is the largest\n", runs);
    QString dir = env.path();
    TConfigForm form;
    constexpr qint64 kMiB = qint64(1) << 20;
    // --media DIR MB: only write the media and design of MB megabytes to DIR
    // (to look at one build by hand).
    if (const qsizetype at = args.indexOf(QStringLiteral("--media"));
        at > 0 && at + 2 < args.size()) {
        dir = args[at + 1];
        QDir().mkpath(dir);
        const Media media = makeMedia(form, dir, qint64(args[at + 2].toInt()) * kMiB, 10);
        std::printf("%s\n", qPrintable(media.design));
        return 0;
    }
    if (!args.contains(QStringLiteral("--no-first"))) {
        QString pictures = dir + QStringLiteral("/pictures");
        QDir().mkpath(pictures);
        firstWrites(programs, pictures, makeMedia(form, pictures, 0, 0), std::max(runs, 11));
    }
    if (!args.contains(QStringLiteral("--no-scr"))) {
        for (const int mb : std::as_const(sizes)) {
            // 25 pictures of about 1 MB and 10 sounds of 5 MB, the rest video
            // (fewer sounds where the total is small).
            const int sounds = mb >= 150 ? 10 : 0;
            const qint64 video = std::max<qint64>(
                qint64(mb) * kMiB - 25 * 1048630 - qint64(sounds) * 5 * kMiB, kMiB);
            plainBuilds(programs, dir, makeMedia(form, dir, video, sounds), runs);
        }
        if (bigVideoMb > 0) {
            std::printf("-- a %d MiB video:\n", bigVideoMb);
            plainBuilds(programs, dir, makeMedia(form, dir, qint64(bigVideoMb) * kMiB, 10), runs);
        }
    }
    if (!args.contains(QStringLiteral("--no-zip")) && zipMb > 0) {
        const qint64 video =
            std::max<qint64>(qint64(zipMb) * kMiB - 25 * 1048630 - 50 * kMiB, kMiB);
        zipBuilds(programs, dir, makeMedia(form, dir, video, 10), runs, zipCores);
    }
    return 0;
}
