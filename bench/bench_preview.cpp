// The cost of the preview controls' ticks: one motion tick with its composed
// frame (masked 38 x 44 logo, a diagonal transition running) on the editor's
// 281 x 193 control and on a 1920 x 1080 one, the median over many ticks, and
// the heap allocations per tick. Runs pinned to one core.
//
//   bench_preview [ticks]      (QT_QPA_PLATFORM=offscreen for headless runs)
#include "preview/imagecircle.h"
#include "preview/imagefloat.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <sched.h>

namespace {

// Runs from program start and is never reset, so users take the difference of two loads. It is
// atomic because operator new can be called from any thread; relaxed order is enough, as no other
// data depends on the count.
std::atomic<long long> g_allocations{0};

} // namespace

// Every heap allocation of the program passes through here.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so a request for 0
    // bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Goes through the scalar form, so an array allocation is counted exactly once.
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    // The storage came from malloc, so each delete form here must hand it to free; the two sized
    // forms ignore the size.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

// The seed shifts red and green only. With seed 3, pixel (40, 10) gets red 283 & 255 = 27, green
// 53 and blue 40 ^ 10 = 34.
QImage pattern(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + seed) & 255, (x ^ y) & 255));
    return img;
}

struct Figures {
    double medianMs = 0;
    double maxMs = 0;
    double allocationsPerTick = 0;
};

// Sorts the caller's vector in place and needs at least one sample. With an even count the median
// is the upper middle one: index 1000 of 2000.
Figures measure(std::vector<double>& samples, long long allocations, int ticks)
{
    std::sort(samples.begin(), samples.end());
    Figures f;
    f.medianMs = samples[samples.size() / 2];
    f.maxMs = samples.back();
    f.allocationsPerTick = double(allocations) / ticks;
    return f;
}

// Times `tick` alone over `ticks` runs after a warm-up, counting allocations;
// `between` runs untimed and uncounted after each tick.
template <typename Tick, typename Between> Figures timeTicks(int ticks, Tick tick, Between between)
{
    // Twenty uncounted rounds let buffers and caches that are set up on first use settle before
    // measuring.
    for (int i = 0; i < 20; ++i) {
        tick();
        between();
    }
    std::vector<double> samples;
    samples.reserve(ticks);
    long long allocations = 0;
    for (int i = 0; i < ticks; ++i) {
        // The counter is read outside the two clock readings, and the sample is stored only after
        // the difference is taken, so neither the bookkeeping nor `between` shows up in the
        // figures.
        const long long before = g_allocations.load();
        const auto t0 = Clock::now();
        tick();
        const auto t1 = Clock::now();
        allocations += g_allocations.load() - before;
        samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        between();
    }
    return measure(samples, allocations, ticks);
}

template <typename Tick> Figures timeTicks(int ticks, Tick tick)
{
    return timeTicks(ticks, tick, [] {});
}

void configure(tlm::TLogoLayer& c, int w, int h)
{
    c.resize(w, h);
    QImage logo = pattern(38, 44, 3);
    // White with a black block of 26 x 28 pixels: x from 6 to 31, y from 8 to 35.
    QImage mask(38, 44, QImage::Format_RGB32);
    mask.fill(qRgb(255, 255, 255));
    for (int y = 8; y < 36; ++y)
        for (int x = 6; x < 32; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    c.setLogo(logo);
    c.setMask(mask);
    c.setMaskEnable(true);
    c.setBg1Image(pattern(w, h, 1));
    c.setBg1AutoSize(false);
    c.setBg2Image(pattern(w, h, 2));
    c.setBgVisible(true);
    c.setLogoEnable(true);
    c.StartUp();
    // A diagonal wipe, the costliest kind, restarted whenever it ends; the
    // motion timer composes because BgSpeed >= LogoSpeed.
    c.setBgEffect(6);
    c.setBgSpeed(100);
    c.setLogoSpeed(100);
    // The handler holds a reference to the control that stores it, so it must not be used with
    // another control that outlives this one.
    c.setOnBgTransEnd([&c](QObject*) { c.setBgEnabled(true); });
    c.setBgEnabled(true);
}

void report(const char* what, int w, int h, const Figures& f)
{
    std::printf("%-44s %4d x %-4d  median %8.4f ms  max %8.4f ms  allocations/tick %.3f\n", what, w,
                h, f.medianMs, f.maxMs, f.allocationsPerTick);
}

} // namespace

int main(int argc, char** argv)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    // Falls back to CPU 0 when the current one cannot be told. Pinning comes before QApplication
    // because threads created later inherit the mask.
    CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);

    QApplication app(argc, argv);
    // A non-numeric argument reads as 0 and becomes 10, which keeps the samples from being empty.
    // The large size runs a quarter as many: 500 for 2000, but 10 for 30.
    const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

    const struct {
        int w;
        int h;
        int ticks;
    } sizes[] = {{281, 193, ticks}, {1920, 1080, std::max(10, ticks / 4)}};

    for (const auto& s : sizes) {
        {
            tlm::TImageFloat c;
            configure(c, s.w, s.h);
            report("TImageFloat motion tick + frame", s.w, s.h,
                   timeTicks(s.ticks, [&] { c.MotionTick(); }));
            report("TImageFloat transition tick (kind 6)", s.w, s.h,
                   timeTicks(s.ticks, [&] { c.TransitionTick(); }));
            {
                // What the host's restart in OnBgTransEnd costs.
                c.setOnBgTransEnd({});
                c.setBgEffect(1);
                // Ends only because the handler was emptied above; the one from configure would
                // switch the transition on again each time.
                while (c.BgEnabled())
                    c.TransitionTick();
                c.TransitionTick();
                c.setBgEffect(6);
                long long before = g_allocations.load();
                c.setBgEnabled(true);
                const long long restart = g_allocations.load() - before;
                before = g_allocations.load();
                // Measured separately, not subtracted from the restart figure. The difference is
                // evaluated before printf runs, so printing does not count.
                c.TransitionTimer().setInterval(100);
                std::printf("  transition restart: %lld allocations, of which re-arming the "
                            "Qt timer %lld\n",
                            restart, g_allocations.load() - before);
                // Restores the endless wipe for the measurements on the shown control.
                c.setOnBgTransEnd([&c](QObject*) { c.setBgEnabled(true); });
            }
            c.show();
            app.processEvents();
            // Events are processed between ticks, untimed, so each tick starts with the previous
            // repaint already delivered.
            report("TImageFloat motion tick + frame, shown", s.w, s.h,
                   timeTicks(
                       s.ticks, [&] { c.MotionTick(); }, [&] { app.processEvents(); }));
            {
                // Drains pending repaints first, since Qt merges an update() into one still
                // waiting and the count would come out too low.
                app.processEvents();
                const long long before = g_allocations.load();
                c.update();
                std::printf("  of which QWidget::update() alone: %lld allocations\n",
                            g_allocations.load() - before);
                app.processEvents();
            }
            // The platform's share: the repaint that shows the frame.
            report("  its repaint (Qt, outside the tick)", s.w, s.h,
                   timeTicks(
                       s.ticks, [&] { app.processEvents(); }, [&] { c.MotionTick(); }));
        }
        {
            tlm::TImageCircle c;
            configure(c, s.w, s.h);
            c.setLogoCircleCenter(true);
            // This control is never shown, so its figure compares with the first TImageFloat one,
            // not with the shown one.
            report("TImageCircle motion tick + frame (spiral)", s.w, s.h,
                   timeTicks(s.ticks, [&] { c.MotionTick(); }));
        }
    }
    // The targets are only printed for the reader; no figure is checked against them and the exit
    // status stays 0.
    std::printf("targets: motion tick <= 0.2 ms at 281 x 193, <= 8 ms at 1920 x 1080, "
                "0 allocations per tick\n");
    return 0;
}
