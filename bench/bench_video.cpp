// Playing a 640 x 480, 25 frames per second clip for 10 seconds on one core:
// frames shown, frames dropped and the CPU time the player used (decoding
// thread included), painted at full size into a 640 x 480 window and at the
// Video page's preview size of 160 x 120; then raw decoding speed. The clips
// are Motion JPEG and 8-bit RLE, made for the run.
//
//   bench_video [seconds]      (QT_QPA_PLATFORM=offscreen for headless runs)
#include "platform/video/videodecoder.h"
#include "platform/video/videoplayer.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include <sched.h>
#include <sys/resource.h>

namespace {

// User and system time of the whole process, all threads together, counted from its start. Callers
// take the difference of two readings.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A picture with detail that moves: a gradient, a bouncing disc and stripes.
QImage benchFrame(int f, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    // The hue moves 3 degrees a frame and the modulo keeps it within 0 to 359, as fromHsv
    // requires. The far corner has the opposite hue: frame 100 gives 300 and 120.
    g.setColorAt(0, QColor::fromHsv((f * 3) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((f * 3 + 180) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    // The stripes stand 57 pixels apart, move 4 a frame and wrap at the right edge: at width 640,
    // stripe 11 in frame 4 is at 643, drawn at 3.
    for (int i = 0; i < 12; ++i)
        p.fillRect((i * 57 + f * 4) % w, 0, 9, h, QColor::fromHsv(i * 30, 255, 255));
    p.setBrush(Qt::white);
    // The height offset climbs from -75 to 72 over 50 frames, then starts again.
    p.drawEllipse(QPoint((f * 7) % w, h / 2 + (f % 50) * 3 - 75), 60, 60);
    return image;
}

// Counts the paint events of the display window.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the player and the widget; true would stop the
        // drawing being measured.
        return false;
    }
};

void playFor(const char* label, const QString& clip, QSize window, QRect rect, int seconds)
{
    QWidget display;
    display.resize(window);
    display.show();
    tlm::TVideoPlayer player;
    int loops = 0;
    // The clip is as long as the run, so its end can fall inside it. Playing again then keeps the
    // load up until the timer stops the loop.
    QObject::connect(&player, &tlm::TVideoPlayer::notify, &player,
                     [&](tlm::TVideoPlayer::Notify kind) {
                         if (kind == tlm::TVideoPlayer::Notify::Successful) {
                             ++loops;
                             player.play();
                         }
                     });
    QElapsedTimer openTimer;
    openTimer.start();
    player.open(clip);
    const double openMs = openTimer.nsecsElapsed() / 1e6;
    player.setDisplay(&display);
    player.setDisplayRect(rect);
    // Filters run last installed first: this one sees each paint before the
    // player draws it.
    PaintCounter counter;
    display.installEventFilter(&counter);
    // This delivers the first show and paint events before the counters are cleared, so setting up
    // the window does not count as playback.
    QCoreApplication::processEvents();
    player.resetCounters();
    counter.paints = 0;

    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player.play();
    // Paint events, timers and the player's signals need a running event loop, so the wait is a
    // local loop that the timer quits.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double wallS = wall.nsecsElapsed() / 1e9;
    const double cpuS = cpuSeconds() - cpu0;
    player.close();
    // The measured time is used, not the requested one, since the timer may fire late. Adding 0.5
    // rounds: 10.1 s at 25 fps is 252.5, giving 253. The rate and counters are read after close(),
    // which must leave them intact.
    const int expected = int(wallS * player.frameRate() + 0.5);
    std::printf("%-34s open %6.1f ms | shown %4d of ~%4d due, dropped %3d, painted %4d, "
                "loops %d | CPU %.2f s in %.2f s = %4.1f %% of one core\n",
                label, openMs, player.framesShown(), expected, player.framesDropped(),
                counter.paints, loops, cpuS, wallS, 100.0 * cpuS / wallS);
    std::fflush(stdout);
}

void decodeAll(const char* label, const QString& clip, QSize target)
{
    tlm::TVideoDecoder decoder;
    decoder.open(clip);
    tlm::TVideoFrame frame;
    int frames = 0;
    const double cpu0 = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    // No clock paces this loop: it asks for the next frame as soon as the last is done, until the
    // decoder reports no more.
    while (decoder.next(frame, target))
        ++frames;
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpuMs = (cpuSeconds() - cpu0) * 1000;
    std::printf("%-34s %d frames in %.0f ms: %.2f ms per frame (CPU %.2f ms), %.0f fps\n", label,
                frames, ms, ms / frames, cpuMs / frames, frames * 1000.0 / ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The affinity is set before QApplication exists because it applies to the calling thread and
    // is inherited by threads started later. If the call fails the benchmark still runs, and the
    // heading leaves out the pinning note.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    const bool pinned = sched_setaffinity(0, sizeof one, &one) == 0;
    QApplication app(argc, argv);
    // Text that is not a number counts as 0 and is raised to 1, so there is at least one second,
    // or 25 frames, to play.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    QTemporaryDir dir;
    const int frames = seconds * 25;
    const QString mjpeg = dir.filePath(QStringLiteral("bench-mjpeg.avi"));
    const QString rle = dir.filePath(QStringLiteral("bench-rle8.avi"));
    auto picture = [](int f) { return benchFrame(f, 640, 480); };
    tlm::test::writeFile(
        mjpeg, tlm::test::makeAvi(640, 480, frames, 25, tlm::test::AviCodec::Mjpeg, picture));
    tlm::test::writeFile(
        rle, tlm::test::makeAvi(640, 480, frames, 25, tlm::test::AviCodec::Rle8, picture));
    std::printf("640 x 480, 25 fps, %d s (%d frames)%s; MJPEG %lld KB, RLE8 %lld KB\n", seconds,
                frames, pinned ? ", pinned to one core" : "",
                (long long)(QFileInfo(mjpeg).size() / 1024),
                (long long)(QFileInfo(rle).size() / 1024));

    playFor("MJPEG, 640 x 480 window", mjpeg, QSize(640, 480), QRect(0, 0, 640, 480), seconds);
    // The window is larger than the preview, so the picture covers its top left part and is scaled
    // down from 640 x 480.
    playFor("MJPEG, 160 x 120 preview", mjpeg, QSize(241, 169), QRect(0, 0, 160, 120), seconds);
    playFor("RLE8, 640 x 480 window", rle, QSize(640, 480), QRect(0, 0, 640, 480), seconds);
    decodeAll("decode MJPEG at 640 x 480", mjpeg, QSize(640, 480));
    decodeAll("decode MJPEG scaled to 160 x 120", mjpeg, QSize(160, 120));
    decodeAll("decode RLE8 at 640 x 480", rle, QSize(640, 480));
    return 0;
}
