// Writes the program's icon at build time: icontool OUTDIR SIZE...
// gives OUTDIR/tessaloom.svg and OUTDIR/tessaloom-SIZE.png for each size.
#include "desktop/tessaloomicon.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>

// With OUTDIR alone the size loop has nothing to do and just the SVG is written. The exit code is
// 2 for missing arguments, 1 for a failed write and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    QSaveFile svg(dir + QStringLiteral("/tessaloom.svg"));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(tlm::tessaloomIconSvg()) < 0 ||
        !svg.commit()) {
        std::fprintf(stderr, "icontool: cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        // atoi turns text without leading digits into 0, which the size test below refuses before
        // that PNG is opened. The run stops at the first bad size; icons written before it stay.
        const int size = std::atoi(argv[i]);
        const QString path = dir + QStringLiteral("/tessaloom-%1.png").arg(size);
        QSaveFile png(path);
        if (size <= 0 || !png.open(QIODevice::WriteOnly) ||
            !tlm::tessaloomIconImage(size).save(&png, "PNG") || !png.commit()) {
            std::fprintf(stderr, "icontool: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
