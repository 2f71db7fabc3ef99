// Builds a container from generated media (25 backgrounds of about 1 MB, a
// 200 MB video, 10 sound files of 10 MB) and prints the build time next to
// `cat` of the same files in the same run (alone, and followed by an fsync
// of its output, since the build's QSaveFile syncs), the time of the build's
// final write alone, and the build's peak memory; once with memory as each
// step leaves it and once with every timed step primed by recently used
// memory (see `prime`).
// Then archives a container of about 250 MB of the same kind of media with
// the zip component and with `zip -9` (Info-ZIP), printing time and size.
//
//   bench_container [--video-mb N] [--zip-video-mb N] [--runs N] [--no-zip]
#include "app/configform.h"
#include "bench/benchmedia.h"
#include "distribute/archivewriter.h"
#include "distribute/containerwriter.h"
#include "distribute/distributepage.h"
#include "distribute/paralleldeflate.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace tlm;
using tlm::bench::writeVideo;
using tlm::bench::writeWav;

namespace {

// Peak resident memory since the last reset, in bytes (Linux).
qint64 peakRss()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
void resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double seconds(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}
double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int videoMb = 200;
    int zipVideoMb = 120;
    bool zipStep = true;
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--video-mb"))
            videoMb = args[i + 1].toInt();
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--zip-video-mb"))
            zipVideoMb = args[i + 1].toInt();
    }
    zipStep = !args.contains(QStringLiteral("--no-zip"));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("TESSALOOM_SYSTEM_DIR", (dir.path() + QStringLiteral("/system")).toLocal8Bit());
    const QString engine = systemFilePath(QStringLiteral("entlm.dll"));
    {
        QFile f(engine);
        QByteArray bytes(500000, '\0');
        QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }

    std::printf("generating media in %s ...\n", qPrintable(dir.path()));
    std::fflush(stdout);
    TConfigForm form;
    form.prepareDesignList();
    TDesignModel& m = form.model();
    QStringList files{engine};
    m.BgEnabled = true;
    m.BgImgCount = 25;
    for (int i = 0; i < 25; ++i) {
        const QString p = dir.filePath(QStringLiteral("bg%1.bmp").arg(i));
        const auto colour = [i](int x, int y) {
            return QColor(((x ^ y) + i * 7) & 0xff, (y * 2 + i) & 0xff, (x + i * 13) & 0xff);
        };
        if (QFileInfo(test::writeBmp(p, 591, 591, 24, colour)).size() == 0)
            return 1;
        m.Bg[size_t(i)].BgFileName = p;
        files << p;
    }
    m.NoneScr = false;
    m.VideoScr = true;
    m.VideoFile = dir.filePath(QStringLiteral("clip.avi"));
    if (!writeVideo(m.VideoFile, qint64(videoMb) << 20))
        return 1;
    files << m.VideoFile;
    m.AudioEnabled = true;
    m.AudioNo = 10;
    for (int j = 0; j < 10; ++j) {
        const QString p = dir.filePath(QStringLiteral("track%1.wav").arg(j));
        if (!writeWav(p, qint64(10) << 20, j))
            return 1;
        m.Audio[size_t(j)].AudioFile = p;
        files << p;
    }
    qint64 mediaTotal = 0;
    qint64 largest = 0;
    for (const QString& f : files) {
        mediaTotal += QFileInfo(f).size();
        if (f != engine)
            largest = std::max(largest, QFileInfo(f).size());
    }

    // On this kind of machine (a virtual machine whose host takes back memory
    // the guest has left free for a while) a page that has not been used for
    // some seconds costs far more to touch than one just given back, and the
    // figures then depend on what ran before each step: `cat` needs about
    // 330 MiB of pages, the build about three times as many (its buffer,
    // the scratch copies, the output). Primed, every timed step starts right
    // after a file of `primeBytes` was written and deleted, so that both find
    // recently used pages, as on a machine without that cost.
    const qint64 primeBytes = qint64(3) * mediaTotal;
    const QString primeOut = dir.filePath(QStringLiteral("prime.out"));
    auto prime = [&](bool on) {
        if (!on)
            return;
        QFile f(primeOut);
        if (f.open(QIODevice::WriteOnly)) {
            const QByteArray chunk(16 << 20, '\x33');
            for (qint64 done = 0; done < primeBytes; done += chunk.size())
                f.write(chunk);
        }
        f.close();
        QFile::remove(primeOut);
    };
    const QString catOut = dir.filePath(QStringLiteral("cat.out"));
    // Every timed step starts with no dirty pages of an earlier one pending.
    auto settle = [] { QProcess::execute(QStringLiteral("sync"), {}); };
    // `cat` alone, and `cat` followed by an fsync of its output (QSaveFile
    // syncs before it renames, so this is the like-for-like figure).
    auto runCat = [&](bool fsync, bool primed) {
        settle();
        prime(primed);
        QProcess cat;
        cat.setStandardOutputFile(catOut);
        QElapsedTimer t;
        t.start();
        cat.start(QStringLiteral("cat"), files);
        cat.waitForFinished(-1);
        if (fsync)
            QProcess::execute(QStringLiteral("sync"), {catOut});
        const double s = seconds(t);
        QFile::remove(catOut);
        return cat.exitCode() == 0 ? s : -1.0;
    };
    const QString target = dir.filePath(QStringLiteral("bench.scr"));
    qint64 peak = 0;
    qint64 base = 0;
    auto runBuild = [&](bool primed) {
        // As `cat` writes a new file, so does the build: replacing the last
        // build's output would add that file's removal to the timed step.
        QFile::remove(target);
        settle();
        form.CreateFileList();
        prime(primed);
        resetPeakRss();
        const qint64 before = peakRss();
        QElapsedTimer t;
        t.start();
        form.distributePage()->CreateFileA(target, false);
        const double s = seconds(t);
        peak = std::max(peak, peakRss() - before);
        base = before;
        return s;
    };

    // The build's last step alone: one write of a buffer of the container's
    // size through QSaveFile (with its fsync) to a new file. The build can
    // be no faster than this; what it takes beyond it is the reading.
    const QString writeOut = dir.filePath(QStringLiteral("write.out"));
    auto runWrite = [&](qint64 size, bool primed) {
        QFile::remove(writeOut);
        settle();
        prime(primed);
        QByteArray bytes(size, '\x5a');
        QElapsedTimer t;
        t.start();
        writeFileAtomically(writeOut, bytes);
        const double s = seconds(t);
        QFile::remove(writeOut);
        return s;
    };

    runCat(false, false); // the media into the page cache for both
    auto report = [&](bool primed) {
        std::vector<double> catTimes;
        std::vector<double> catSyncTimes;
        std::vector<double> buildTimes;
        std::vector<double> writeTimes;
        peak = 0;
        for (int r = 0; r < runs; ++r) {
            catTimes.push_back(runCat(false, primed));
            catSyncTimes.push_back(runCat(true, primed));
            buildTimes.push_back(runBuild(primed));
            writeTimes.push_back(runWrite(QFileInfo(target).size(), primed));
        }
        const qint64 size = QFileInfo(target).size();
        const double catS = median(catTimes);
        const double catSyncS = median(catSyncTimes);
        const double buildS = median(buildTimes);
        const double writeS = median(writeTimes);
        const double limit = mib(size) + mib(largest) + 64;
        if (primed)
            std::printf("-- primed: each timed step right after writing and deleting %.0f MiB\n",
                        mib(primeBytes));
        else
            std::printf("-- not primed: memory as the step before left it\n");
        std::printf("media: %d files, %.1f MiB (largest %.1f MiB); container %.1f MiB\n",
                    int(files.size()), mib(mediaTotal), mib(largest), mib(size));
        std::printf("cat of the same files: %.3f s (median of %d; cat copies file to file in the "
                    "kernel, copy_file_range, and does not sync)\n",
                    catS, runs);
        std::printf("cat, then fsync:       %.3f s (median of %d; the build's QSaveFile fsyncs "
                    "too)\n",
                    catSyncS, runs);
        std::printf("container build:       %.3f s (median of %d), %.2fx cat (target <= 2.5x), "
                    "%.2fx cat+fsync\n",
                    buildS, runs, buildS / catS, buildS / catSyncS);
        std::printf("  of which at least:   %.3f s (median of %d) for its one write of the "
                    "container from memory through QSaveFile, with fsync (%.2fx cat+fsync)\n",
                    writeS, runs, writeS / catSyncS);
        std::printf("build peak memory:     %.1f MiB above a resident %.1f MiB "
                    "(target <= container + largest + 64 = %.1f MiB)\n",
                    mib(peak), mib(base), limit);
    };
    report(false);
    report(true);
    if (!zipStep)
        return 0;

    // The zip step: a container of about 250 MB, archived both ways.
    QFile::remove(target);
    if (!writeVideo(m.VideoFile, qint64(zipVideoMb) << 20))
        return 1;
    form.CreateFileList();
    form.distributePage()->CreateFileA(target, false);
    const qint64 containerSize = QFileInfo(target).size();
    const QString ours = dir.filePath(QStringLiteral("ours.zip"));
    const QString theirs = dir.filePath(QStringLiteral("infozip.zip"));
    const QString pigzOut = dir.filePath(QStringLiteral("pigz.zip"));
    const QString pigz = QStandardPaths::findExecutable(QStringLiteral("pigz"));
    // pigz counts the machine's processors, not the ones it may use.
    const QString cores = QString::number(usableCoreCount());
    std::vector<double> oursTimes;
    std::vector<double> theirsTimes;
    std::vector<double> pigzTimes;
    const int zipRuns = std::max(1, std::min(runs, 3));
    for (int r = 0; r < zipRuns; ++r) {
        QFile::remove(theirs);
        settle();
        QElapsedTimer t;
        t.start();
        const int rc =
            QProcess::execute(QStringLiteral("zip"), {QStringLiteral("-9"), QStringLiteral("-j"),
                                                      QStringLiteral("-q"), theirs, target});
        theirsTimes.push_back(rc == 0 ? seconds(t) : -1.0);

        if (!pigz.isEmpty()) {
            QFile::remove(pigzOut);
            settle();
            // Synced as the archive QSaveFile puts in place is.
            t.restart();
            const int done = QProcess::execute(
                QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" --zip -9 -c -p \"$1\" \"$2\" > \"$3\" && sync \"$3\""),
                 pigz, cores, target, pigzOut});
            pigzTimes.push_back(done == 0 ? seconds(t) : -1.0);
        }

        QFile::remove(ours);
        settle();
        t.restart();
        const bool written = writeArchive({target}, ours).ok();
        oursTimes.push_back(written ? seconds(t) : -1.0);
    }
    const double oursS = median(oursTimes);
    const double theirsS = median(theirsTimes);
    const qint64 oursSize = QFileInfo(ours).size();
    const qint64 theirsSize = QFileInfo(theirs).size();
    std::printf("zip step on a %.1f MiB container (median of %d):\n", mib(containerSize), zipRuns);
    std::printf("  zip -9 (Info-ZIP):   %.3f s, %lld bytes (%.2f%%)\n", theirsS,
                static_cast<long long>(theirsSize),
                100.0 * double(theirsSize) / double(containerSize));
    if (!pigzTimes.empty()) {
        const double pigzS = median(pigzTimes);
        const qint64 pigzSize = QFileInfo(pigzOut).size();
        std::printf("  pigz --zip -9 -p %s, then fsync: %.3f s, %lld bytes (%.2f%%)\n",
                    qPrintable(cores), pigzS, static_cast<long long>(pigzSize),
                    100.0 * double(pigzSize) / double(containerSize));
        std::printf("  writeArchive:        %.3f s, %lld bytes (%.2f%%); %.2fx pigz's time "
                    "(target <= 1.0x), %.2fx zip's; size %+.4f%% of zip's (target within "
                    "0.01%%)\n",
                    oursS, static_cast<long long>(oursSize),
                    100.0 * double(oursSize) / double(containerSize), oursS / pigzS,
                    oursS / theirsS, 100.0 * double(oursSize - theirsSize) / double(theirsSize));
    } else {
        std::printf("  writeArchive:        %.3f s, %lld bytes (%.2f%%); %.2fx zip's time, "
                    "size %+.4f%% of zip's (pigz is not installed)\n",
                    oursS, static_cast<long long>(oursSize),
                    100.0 * double(oursSize) / double(containerSize), oursS / theirsS,
                    100.0 * double(oursSize - theirsSize) / double(theirsSize));
    }
    return 0;
}
