// Photos in a build and in the engine, each beside the plain tool that does
// the same work, on 25 generated phone photos (4032 x 3024 JPEG):
//   - a build storing them as they are, beside `cat` of them into one file
//     and an fsync;
//   - a build fitting them into 3840 x 2160, beside ImageMagick's
//     `convert -resize 3840x2160` of each;
//   - the engine's decode of one for a 1920 x 1080 screen, beside
//     `djpeg -scale 1/2`;
//   - the engine's peak resident size playing a container of all 25.
//
//   bench_photos [--runs N]      (3 runs by default; prints the medians)

#include "design/designlistwriter.h"
#include "design/storedpicture.h"
#include "distribute/buildservice.h"
#include "engine/picturecache.h"
#include "platform/systemdir.h"
#include "tests/enginefixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tlm;
using namespace tlm::test;

namespace {

constexpr int kPhotos = 25;

// A photo-like picture: smooth light over grain, so that a JPEG of it has
// the size of a phone's (some MB), not of a flat colour.
QImage phonePhoto()
{
    QImage image(4032, 3024, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            row[x] = qRgb(qBound(0, x / 16 + grain, 255), qBound(0, y / 12 + grain, 255),
                          qBound(0, (x + y) / 28 + grain, 255));
        }
    }
    return image;
}

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void row(const char* what, double ours, const char* toolName, double tool)
{
    std::printf("%-44s %9.1f ms   %-34s %9.1f ms\n", what, ours, toolName, tool);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i > 0 && i + 1 < args.size())
        runs = std::max(1, args[i + 1].toInt());
    TestEnvironment env;

    std::printf("making %d phone photos of 4032 x 3024...\n", kPhotos);
    const QString first = env.file(QStringLiteral("photo00.jpg"));
    {
        QImageWriter writer(first, "jpeg");
        writer.setQuality(90);
        if (!writer.write(phonePhoto())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(first));
            return 1;
        }
    }
    QStringList photos{first};
    for (int i = 1; i < kPhotos; ++i) {
        photos << env.file(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QFile::copy(first, photos.back());
    }
    std::printf("each %.1f MB\n\n", double(QFileInfo(first).size()) / 1e6);

    // The engine first: the peak resident size of children counts the
    // largest of them, and ImageMagick below takes more.
    TDesignModel model;
    model.BgEnabled = true;
    model.BgImgCount = kPhotos;
    for (int i = 0; i < kPhotos; ++i) {
        model.Bg[size_t(i)].BgFileName = photos[i];
        model.Bg[size_t(i)].BgImgSpeed = 5;
        model.Bg[size_t(i)].BgImgTrnTime = 300;
    }
    const QString scr = env.file(QStringLiteral("Photos.scr"));
    buildScr(env, model, scr);
    const QString timeTool = QStandardPaths::findExecutable(QStringLiteral("time"));
    double engineRssMiB = -1;
    if (!timeTool.isEmpty()) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(e);
        p.start(timeTool,
                {QStringLiteral("-f"), QStringLiteral("%M"), scr, QStringLiteral("--snapshot"),
                 QStringLiteral("5000"), env.file(QStringLiteral("frame.png")),
                 QStringLiteral("--size"), QStringLiteral("1920x1080")});
        p.waitForFinished(-1);
        const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
        engineRssMiB = lines.isEmpty() ? -1 : lines.back().toDouble() / 1024.0;
    }

    if (!writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e')))
        return 1;
    TDesignList list;
    writeDesignList(model, list);
    auto build = [&](pictures::PictureLimit limit) {
        BuildRequest request;
        request.target = env.file(QStringLiteral("Built.scr"));
        request.personalised = false;
        request.maxPicture = limit;
        TBuildService service;
        const BuildResult result = service.build(model, list, request);
        if (!result.ok())
            std::fprintf(stderr, "build failed: %s\n", qPrintable(result.message));
    };

    std::printf("%-44s %12s   %-34s %12s\n", "Tessaloom", "", "plain tool", "");
    const QString cat = env.file(QStringLiteral("cat.out"));
    const double storedMs = medianMs(runs, [&] { build(pictures::PictureLimit{}); });
    const QStringList catArgs =
        QStringList{QStringLiteral("-c"), QStringLiteral("cat \"$@\" > '%1' && sync '%1'").arg(cat),
                    QStringLiteral("sh")} +
        photos;
    const double catMs = medianMs(runs, [&] { run(QStringLiteral("sh"), catArgs); });
    row("build, 25 photos stored as they are", storedMs, "cat + fsync", catMs);

    const double fittedMs = medianMs(runs, [&] { build(pictures::kDefaultPictureLimit); });
    const QString convert =
        QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    double convertMs = -1;
    if (!convert.isEmpty()) {
        convertMs = medianMs(runs, [&] {
            for (int i = 0; i < kPhotos; ++i)
                run(convert, {photos[i], QStringLiteral("-resize"), QStringLiteral("3840x2160"),
                              QStringLiteral("-quality"), QStringLiteral("92"),
                              env.file(QStringLiteral("fitted%1.jpg").arg(i))});
        });
    }
    row("build, 25 photos fitted into 3840 x 2160", fittedMs, "convert -resize 3840x2160 (x25)",
        convertMs);

    TStoredPicture stored;
    stored.loadFromData(readFile(first));
    QSize decodedSize;
    const double decodeMs = medianMs(runs * 3, [&] {
        QImage image;
        QString error;
        engine::decodePicture(stored, engine::TEntry{0, 0}, QStringLiteral("photo"), &image, &error,
                              QSize(1920, 1080));
        decodedSize = image.size();
    });
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    const double djpegMs = djpeg.isEmpty() ? -1 : medianMs(runs * 3, [&] {
        run(djpeg, {QStringLiteral("-scale"), QStringLiteral("1/2"), first});
    });
    row(qPrintable(QStringLiteral("engine decode for 1920 x 1080 (%1 x %2)")
                       .arg(decodedSize.width())
                       .arg(decodedSize.height())),
        decodeMs, "djpeg -scale 1/2", djpegMs);

    std::printf("\nengine peak resident size, 25 photos, 1920 x 1080 snapshot: %.1f MiB\n",
                engineRssMiB);
    std::printf("(-1: the tool is not installed; djpeg is in libjpeg-turbo-progs, convert in "
                "imagemagick)\n");
    return 0;
}
