// The Windows engine under Wine beside the Linux engine, at 1920 x 1080 on
// one virtual X server: ten seconds of a background wipe with a masked
// floating logo over it, in a window. Prints each engine's median frame
// time (composing, and showing the frame) and its process's CPU share. The
// Linux figures come from bench_engine on the same server.
//
//   bench_windows            all three transitions
//   bench_windows --kind 5   one of them (1, 5 or 9)

#include "tests/winefixture.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

using namespace tlm;
using namespace tlm::test;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int onlyKind = -1;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--kind") == 0 && i + 1 < argc)
            onlyKind = atoi(argv[++i]);
    }
    TestEnvironment env;
    WineSession wine(QStringLiteral("bench"));
    QString why;
    if (!wine.start(&why, QSize(1920, 1080)) || !wine.hasDisplay()) {
        std::fprintf(stderr, "bench_windows: %s\n",
                     why.isEmpty() ? "Xvfb cannot be started" : qPrintable(why));
        return 1;
    }

    const QString bg0 = writeBmp(env.file(QStringLiteral("bg0.bmp")), 1920, 1080, 24,
                                 [](int x, int y) { return QColor(x % 256, y % 256, 90); });
    const QString bg1 = writeBmp(env.file(QStringLiteral("bg1.bmp")), 240, 135, 24,
                                 [](int x, int y) { return QColor(200, x % 256, y % 256); });
    const auto disc = [](int x, int y) {
        return (x - 100) * (x - 100) + (y - 100) * (y - 100) < 8100;
    };
    const QString logo =
        writeBmp(env.file(QStringLiteral("logo.bmp")), 200, 200, 24,
                 [&](int x, int y) { return disc(x, y) ? QColor(255, 220, 0) : QColor(0, 0, 0); });
    const QString mask =
        writeBmp(env.file(QStringLiteral("mask.bmp")), 200, 200, 24, [&](int x, int y) {
            return disc(x, y) ? QColor(0, 0, 0) : QColor(255, 255, 255);
        });

    std::printf("1920 x 1080 in a window on Xvfb %s, 10 s per case\n", qPrintable(wine.display()));
    std::printf("%-24s %-8s %7s %6s %10s %8s %8s %8s %6s\n", "transition", "engine", "frames",
                "fps", "median ms", "compose", "show", "p95 ms", "CPU %");
    const struct {
        int type;
        const char* name;
    } kinds[] = {{1, "Left to Right"}, {5, "LeftTop to RightBottom"}, {9, "Fade"}};
    const QRegularExpression figures(QStringLiteral(
        "frames (\\d+) fps ([\\d.]+) median ([\\d.]+) compose ([\\d.]+) present ([\\d.]+) "
        "p95 ([\\d.]+) cpu ([\\d.]+)"));
    for (const auto& kind : kinds) {
        if (onlyKind >= 0 && kind.type != onlyKind)
            continue;
        // The design of bench_engine.
        TDesignModel m;
        m.NoneScr = false;
        m.BgEnabled = true;
        m.BgImgCount = 2;
        m.Bg[0] = BgPicture{bg0, 25, 0, 0, 0, 0, false, false, false};
        m.Bg[1] = BgPicture{bg1, 100, 1000, kind.type, 0, 0, true, true, true};
        m.ImageScr = true;
        m.ImageFile = logo;
        m.MaskLoaded = true;
        m.MaskFile = mask;
        m.ImageWidth = 200;
        m.ImageHeight = 200;
        m.Effect = LogoEffect::Floating;
        m.SpeedFg = 25;
        m.HStepFg = 3;
        m.VStepFg = 2;
        const QString scr = env.file(QStringLiteral("Bench.scr"));
        buildWindowsScr(env, m, scr);
        const EngineResult w =
            wine.run(scr, {QStringLiteral("--window"), QStringLiteral("--size"),
                           QStringLiteral("1920x1080"), QStringLiteral("--exit-after"),
                           QStringLiteral("10000"), QStringLiteral("--mute")});
        const QRegularExpressionMatch f = figures.match(QString::fromLatin1(w.err));
        if (w.exitCode != 0 || !f.hasMatch()) {
            std::fprintf(stderr, "bench_windows: the Windows engine failed (%d): %s\n", w.exitCode,
                         w.err.constData());
            return 1;
        }
        std::printf("%-24s %-8s %7s %6s %10s %8s %8s %8s %6s\n", kind.name, "Windows",
                    qPrintable(f.captured(1)), qPrintable(f.captured(2)), qPrintable(f.captured(3)),
                    qPrintable(f.captured(4)), qPrintable(f.captured(5)), qPrintable(f.captured(6)),
                    qPrintable(f.captured(7)));

        QProcessEnvironment linuxEnv = QProcessEnvironment::systemEnvironment();
        linuxEnv.insert(QStringLiteral("DISPLAY"), wine.display());
        linuxEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const ProcessRun l =
            runProcess(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_engine"),
                       {QStringLiteral("--platform-from-env"), QStringLiteral("--kind"),
                        QString::number(kind.type)},
                       linuxEnv);
        // bench_engine's row: the case's name, then frames, fps, median, p95,
        // max, its CPU and the X server's.
        const QStringList lines = QString::fromLatin1(l.out).split(QLatin1Char('\n'));
        const QStringList row = lines.size() > 2
                                    ? lines[2].mid(24).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                    : QStringList();
        if (l.exitCode != 0 || row.size() != 7) {
            std::fprintf(stderr, "bench_windows: bench_engine failed (%d): %s%s\n", l.exitCode,
                         l.out.constData(), l.err.constData());
            return 1;
        }
        std::printf("%-24s %-8s %7s %6s %10s %8s %8s %8s %6s\n", "", "Linux", qPrintable(row[0]),
                    qPrintable(row[1]), qPrintable(row[2]), "-", "-", qPrintable(row[3]),
                    qPrintable(row[5]));
        // The target beside its anchor: the Linux engine on the same design.
        const double windowsCpu = f.captured(7).toDouble();
        const double linuxCpu = row[5].toDouble();
        if (linuxCpu > 0)
            std::printf("%-24s %-8s %.2fx the Linux engine's CPU (target <= 1.5x)\n", "", "ratio",
                        windowsCpu / linuxCpu);
    }
    std::printf("CPU %% is of one core, for the engine's process (Wine's server not included)\n");
    return 0;
}
