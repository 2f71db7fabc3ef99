/*
 * Creates the media the benchmarks need and the design files that refer to them. writeBenchDesigns
 * writes the clips and pictures first, then joins three text blocks per design: head for the
 * screen, backgrounds for the picture list and tail for the effect. Designs hold only paths to the
 * media, so those files must stay where they were written.
 */
#include "benchdesigns.h"

#include "tests/testsupport.h"

#include <QByteArray>
#include <QColor>

namespace tlm::bench {

namespace {

// Compares `type` with none, video and image, so at most one Scr flag is true. The video path is
// written whatever the type; callers without a clip pass an empty one.
QByteArray head(const QString& video, const QString& type)
{
    return "NoneScr=" + QByteArray(type == QLatin1String("none") ? "true" : "false") +
           "\r\nVideoPosX=80\r\nVideoPosY=54\r\nHSize=320\r\nVSize=240\r\nPos=3\r\nVideoFile=" +
           video.toLocal8Bit() +
           "\r\nVideoScr=" + QByteArray(type == QLatin1String("video") ? "true" : "false") +
           "\r\nImageWidth=0\r\nImageHeight=0\r\nImageFile=\r\nImageScr=" +
           QByteArray(type == QLatin1String("image") ? "true" : "false") +
           "\r\nMaskLoaded=false\r\nMaskFile=\r\n";
}

// Also writes the BMP files when `count` is above 0. Keys are numbered from 0, so 25 pictures end
// at BgFileName24.
QByteArray backgrounds(const QString& dir, int count)
{
    if (count == 0)
        return "BgEnabled=false\r\nBgImgCount=0\r\n";
    QByteArray b = "BgEnabled=true\r\n";
    for (int i = 0; i < count; ++i) {
        // The index makes each picture differ. Blue is i * 9, which is 216 for picture 24; an
        // index of 29 would give 261, beyond QColor's limit of 255.
        const QString bmp =
            test::writeBmp(dir + QStringLiteral("/bg%1.bmp").arg(i), 640, 480, 24,
                           [i](int x, int y) { return QColor((x + i) % 256, y % 256, i * 9); });
        const QByteArray n = QByteArray::number(i);
        b += "BgImgSpeed" + n + "=10\r\nBgImgTrnTime" + n + "=5\r\nBgTranstype" + n +
             "=0\r\nBgPosX" + n + "=0\r\nBgPosY" + n + "=0\r\nBgFileName" + n + "=" +
             bmp.toLocal8Bit() + "\r\nBgTiled" + n + "=false\r\nBgMoved" + n + "=false\r\nBgHV" +
             n + "=false\r\n";
    }
    return b + "BgImgCount=" + QByteArray::number(count) + "\r\n";
}

QByteArray tail(int effect)
{
    return "Effect=" + QByteArray::number(effect) +
           "\r\nSpeedFg=100\r\nHStepFg=1\r\nVStepFg=1\r\nDiaMeterX=80\r\nDiaMeterY=80\r\n"
           "CircleCenterNo=1\r\nCircleCenterEnabled=false\r\nElipseEnabled=false\r\n"
           "AudioEnabled=false\r\nAudioNo=0\r\n";
}

// The red ramp moves 4 pixels per frame: at x = 250, frame 10 has (250 + 40) % 256 = 34.
QString clip(const QString& path, int width, int height)
{
    return test::writeAvi(
        path, width, height, 50, 25, test::AviCodec::Mjpeg,
        [](int f, int x, int y) { return QColor((x + f * 4) % 256, y % 256, 90); });
}

QString write(const QString& path, const QByteArray& design)
{
    test::writeFile(path, design);
    return path;
}

} // namespace

BenchDesigns writeBenchDesigns(const QString& dir)
{
    BenchDesigns d;
    const QString small = clip(dir + QStringLiteral("/small.avi"), 320, 240);
    const QString vga = clip(dir + QStringLiteral("/vga.avi"), 640, 480);
    const QString hd = clip(dir + QStringLiteral("/hd.avi"), 1280, 720);
    // Built once for two designs, so the 25 BMPs are written a single time.
    const QByteArray pictures = backgrounds(dir, 25);
    d.start = write(dir + QStringLiteral("/start.tlm"),
                    head(QString(), QStringLiteral("none")) + backgrounds(dir, 0) + tail(0));
    d.pictures = write(dir + QStringLiteral("/pictures.tlm"),
                       head(small, QStringLiteral("video")) + pictures + tail(0));
    d.floatingLogo = write(dir + QStringLiteral("/logo.tlm"),
                           head(QString(), QStringLiteral("image")) + pictures + tail(1));
    d.video640 = write(dir + QStringLiteral("/vga.tlm"),
                       head(vga, QStringLiteral("video")) + backgrounds(dir, 0) + tail(0));
    d.video1280 = write(dir + QStringLiteral("/hd.tlm"),
                        head(hd, QStringLiteral("video")) + backgrounds(dir, 0) + tail(0));
    return d;
}

} // namespace tlm::bench
