// Installing a large setup package: builds a container-like file of mixed
// content, archives it with Info-ZIP's zip -9, lays out the package around
// the bundled setup.exe and Unzdll.dll, and times a quiet install.
//   bench_setup [megabytes]   (default 250)
#include "formats/setuplayout.h"
#include "platform/installdir.h"
#include "tests/containerfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {
// An unreadable file gives the same empty array as an empty one, so main can test for a missing
// bundled file with isEmpty alone.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 250;
    QTemporaryDir dir;
    const QString setupExe = tlm::bundledDataDirectory() + QStringLiteral("/setup.exe");
    const QByteArray program = readAll(setupExe);
    const QByteArray library = readAll(tlm::bundledDataDirectory() + QStringLiteral("/Unzdll.dll"));
    if (program.isEmpty() || library.isEmpty()) {
        std::fprintf(stderr, "bench_setup: setup.exe or Unzdll.dll not built\n");
        return 1;
    }

    // Thirds of noise (video-like), long zero runs and repeated rows (pictures).
    const QString scr = dir.filePath(QStringLiteral("Saver.scr"));
    {
        QFile out(scr);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        QRandomGenerator random(42);
        QByteArray chunk(1 << 20, '\0');
        for (qint64 i = 0; i < megabytes; ++i) {
            if (i % 3 == 0)
                random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            else if (i % 3 == 1)
                chunk.fill('\0');
            else
                for (qsizetype j = 0; j < chunk.size(); ++j)
                    chunk[j] = char((j % 843) * 7);
            out.write(chunk);
        }
        // A container's program head, index and design, which the setup
        // program checks before it installs.
        out.seek(0);
        out.write(tlm::test::minimalContainer(42).left(550000));
    }
    const QString zip = dir.filePath(QStringLiteral("temp.zip"));
    QElapsedTimer timer;
    timer.start();
    if (QProcess::execute(QStringLiteral("zip"), {QStringLiteral("-9"), QStringLiteral("-j"),
                                                  QStringLiteral("-q"), zip, scr}) != 0) {
        std::fprintf(stderr, "bench_setup: zip -9 failed (is Info-ZIP installed?)\n");
        return 1;
    }
    const qint64 zipMs = timer.elapsed();
    const QString package = dir.filePath(QStringLiteral("Setup.exe"));
    {
        QByteArray head = program;
        head.resize(tlm::setuppackage::kLibraryOffset, '\0');
        head += library;
        head.resize(tlm::setuppackage::kArchiveOffset, '\0');
        QFile out(package);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(head);
        out.write(readAll(zip));
        out.setPermissions(out.permissions() | QFileDevice::ExeOwner);
    }

    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), dir.filePath(QStringLiteral("system")));
    install.setProcessEnvironment(env);
    timer.restart();
    install.start(package, {QStringLiteral("/q")});
    install.waitForFinished(-1);
    const qint64 installMs = timer.elapsed();
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    const bool same = readAll(dir.filePath(QStringLiteral("system/Saver.scr"))) == readAll(scr);

    std::printf("container            %lld MiB\n", static_cast<long long>(megabytes));
    std::printf("package              %lld bytes (archive %lld)\n",
                static_cast<long long>(QFileInfo(package).size()),
                static_cast<long long>(QFileInfo(zip).size()));
    std::printf("zip -9               %lld ms\n", static_cast<long long>(zipMs));
    std::printf("setup.exe /q         %lld ms, exit %d, installed file %s\n",
                static_cast<long long>(installMs), install.exitCode(),
                same ? "identical" : "DIFFERENT");
    std::printf("install throughput   %.0f MiB/s (check pass and write pass)\n",
                installMs > 0 ? megabytes * 1000.0 / installMs : 0.0);
    std::printf("peak RSS of children %ld KiB (zip and setup.exe)\n", usage.ru_maxrss);
    return same && install.exitCode() == 0 ? 0 : 1;
}
