#include "windows/engine/saverrun.h"

#include "windows/common/console.h"
#include "windows/engine/containerfile.h"
#include "windows/engine/frametimer.h"

#include "scenecore/inputrule.h"
#include "scenecore/pacing.h"
#include "scenecore/soundkind.h"

#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tlm::win {

namespace {

constexpr wchar_t kWindowClass[] = L"TessaloomScreensaver";
// How long the run may sleep while a soundtrack plays or a preview's
// window may go: they are looked after between frames.
constexpr long long kSoundCheckMs = 50;
constexpr long long kWindowCheckMs = 250;

double nowMs()
{
    return TFrameTimer::nowMs();
}

// Takes a copy because it sorts, which leaves the caller's frame order alone. The index rounds
// down: of 10 values, 50 picks index 5 and 95 picks index 9. `percent` must stay below 100, which
// would index past the end.
double percentile(std::vector<double> v, int percent)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() * size_t(percent) / 100];
}

double cpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const auto seconds = [](const FILETIME& f) {
        // FILETIME counts units of 100 ns in two 32-bit halves, hence the joining and the division
        // by ten million.
        return double((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

long long area(const RECT& r)
{
    return (long long)(r.right - r.left) * (r.bottom - r.top);
}

// Copies `parts` of `frame` to the window's `dc`; the pixels copied. A
// system that hands a window's drawing on to the display in one rectangle
// around all that was drawn since it last did (as Wine does, whenever the
// thread looks at its queue) is let to do so between parts far apart (a
// wipe's front and the logo), when the rectangle around both would hold
// more pixels than copying them costs.
long long showParts(HDC dc, const TDib& frame, const std::vector<RECT>& parts)
{
    constexpr long long kSpareArea = 32768;
    long long shown = 0;
    RECT pending = {};
    long long pendingArea = 0;
    for (const RECT& r : parts) {
        RECT both;
        UnionRect(&both, &pending, &r);
        if (pendingArea > 0 && area(both) - pendingArea - area(r) > kSpareArea) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD);
            both = r;
            pendingArea = 0;
        }
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, frame.dc(), r.left, r.top,
               SRCCOPY);
        pending = both;
        pendingArea += area(r);
        shown += area(r);
    }
    return shown;
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    // A monitor whose details cannot be read is left out; returning TRUE keeps the enumeration
    // going.
    if (GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<MONITORINFO>*>(data)->push_back(info);
    return TRUE;
}

} // namespace

TSaverRun::TSaverRun(const TContainerFile& file, const TPictures& pictures, const TArguments& args)
    : m_file(file)
    , m_pictures(pictures)
    , m_args(args)
{
}

TSaverRun::~TSaverRun()
{
    // Sound and clip go before the windows, since the sound was started with the first window's
    // handle.
    m_sound.reset();
    m_clip.reset();
    for (TScreen& s : m_screens) {
        // A preview window may already be gone together with its host. DestroyWindow sends
        // WM_DESTROY straight back into handle(), which still finds its members alive here.
        if (s.window && IsWindow(s.window))
            DestroyWindow(s.window);
    }
    if (m_instanceLock)
        CloseHandle(m_instanceLock);
}

LRESULT CALLBACK TSaverRun::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // CreateWindowExW passes `this` along, and it is stored with the window at this message.
    // Messages that arrive earlier find a null pointer and get the default handling.
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* run = reinterpret_cast<TSaverRun*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return run ? run->handle(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT TSaverRun::handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    const bool fullScreen = m_args.mode == TRunMode::FullScreen;
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        for (const TScreen& s : m_screens) {
            if (s.window == hwnd)
                BitBlt(dc, 0, 0, s.scene->width(), s.scene->height(), s.scene->frame().dc(), 0, 0,
                       SRCCOPY);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case MM_MCINOTIFY:
        if (m_sound)
            m_sound->notified();
        return 0;
    case WM_SETCURSOR:
        if (fullScreen) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (fullScreen) {
            finish(L"key");
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (fullScreen) {
            finish(L"click");
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (fullScreen) {
            POINT p = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            ClientToScreen(hwnd, &p);
            if (!m_haveMouse) {
                m_haveMouse = true;
                m_mouse = p;
            } else if (scene::pointerMoveEnds(p.x - m_mouse.x, p.y - m_mouse.y)) {
                finish(L"mouse move");
            }
            return 0;
        }
        break;
    case WM_CLOSE:
        finish(L"close");
        return 0;
    case WM_DESTROY:
        // The preview's host window going away takes ours with it.
        if (!m_finished)
            finish(L"window gone");
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool TSaverRun::addWindow(const RECT& area, bool primary)
{
    TScreen s;
    s.monitor = area;
    s.scene = std::make_unique<TGdiScene>(m_file.design(), m_pictures);
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    if (!s.scene->resize(w, h))
        return false;
    DWORD style = WS_POPUP;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    int x = area.left;
    int y = area.top;
    if (m_args.mode == TRunMode::FullScreen) {
        exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    } else if (m_args.mode == TRunMode::Embedded) {
        style = WS_CHILD;
        parent = HWND(UINT_PTR(m_args.parentWindow));
    } else {
        style = WS_OVERLAPPEDWINDOW;
        RECT r = area;
        AdjustWindowRectEx(&r, style, FALSE, 0);
        x = CW_USEDEFAULT;
        y = CW_USEDEFAULT;
        s.monitor = r;
    }
    const int ww = m_args.mode == TRunMode::Window ? s.monitor.right - s.monitor.left : w;
    const int wh = m_args.mode == TRunMode::Window ? s.monitor.bottom - s.monitor.top : h;
    s.window = CreateWindowExW(exStyle, kWindowClass, L"Tessaloom screensaver", style, x, y, ww, wh,
                               parent, nullptr, GetModuleHandleW(nullptr), this);
    if (!s.window)
        return false;
    if (primary)
        m_videoScreen = m_screens.size();
    s.monitor = area;
    s.dc = GetDC(s.window);
    m_screens.push_back(std::move(s));
    ShowWindow(m_screens.back().window, SW_SHOW);
    return true;
}

void TSaverRun::startMedia()
{
    const scene::TSceneDesign& d = m_file.design();
    const bool needFolder =
        (d.videoScr && d.video.present()) ||
        (!m_args.mute && m_args.mode != TRunMode::Embedded && !d.trackEntries.empty());
    if (needFolder && !m_scratch.create(L"tessaloom-")) {
        writeError(L"tessaloom-engine: no folder for the video and sound files; playing "
                   L"without them");
        return;
    }
    if (d.videoScr && d.video.present()) {
        std::wstring error;
        m_clip = openVideoClip(m_file.bytes(d.video), m_scratch, &error);
        if (!m_clip)
            writeError(L"tessaloom-engine: the video cannot be played: " + error);
    }
    if (m_args.mute || m_args.mode == TRunMode::Embedded || d.trackEntries.empty())
        return;
    std::vector<TSoundtrack::TTrack> tracks;
    for (size_t j = 0; j < d.trackEntries.size(); ++j) {
        TSoundtrack::TTrack t;
        t.bytes = m_file.bytes(d.trackEntries[j]);
        t.silenceSeconds = d.timeBetweenTracks[j];
        t.number = j;
        size_t midiAt = 0;
        size_t midiLength = 0;
        if (scene::midiFileSpan(t.bytes.data(), t.bytes.size(), &midiAt, &midiLength)) {
            // The sequencer is handed the Standard MIDI File, also when the
            // track wraps it in an RMID file.
            const std::wstring name = L"track" + std::to_wstring(j) + L".mid";
            t.midiPath = m_scratch.write(name.c_str(), t.bytes.data() + midiAt, midiLength);
            t.bytes.clear();
            if (t.midiPath.empty())
                continue;
        }
        tracks.push_back(std::move(t));
    }
    m_sound = std::make_unique<TSoundtrack>(std::move(tracks));
    m_sound->start(m_screens.front().window);
}

void TSaverRun::frame()
{
    if (m_finished)
        return;
    const long long ms = static_cast<long long>(nowMs() - m_startMs);
    m_lastRunMs = ms;
    if (m_args.mode == TRunMode::Embedded && !IsWindow(HWND(UINT_PTR(m_args.parentWindow)))) {
        finish(L"window gone");
        return;
    }
    const double t0 = nowMs();
    // A new video frame only when the clip has moved on to one.
    if (m_clip && m_videoScreen < m_screens.size()) {
        const long sample = m_clip->sampleAt(ms);
        if (sample != m_videoSample) {
            m_videoSample = sample;
            m_screens[m_videoScreen].scene->setVideoFrame(m_clip->frameAt(ms));
        }
    }
    bool any = false;
    for (TScreen& s : m_screens)
        any = s.scene->advanceTo(ms) || any;
    const double t1 = nowMs();
    // Only the part of each screen that changed goes to it.
    for (TScreen& s : m_screens)
        m_shownPixels += showParts(s.dc, s.scene->frame(), s.scene->changed());
    GdiFlush();
    if (any)
        m_lastFrameMs = ms;
    if (any && m_args.exitAfterMs > 0) {
        m_composeMs.push_back(t1 - t0);
        m_presentMs.push_back(nowMs() - t1);
    }
    if (m_sound)
        m_sound->tick();
    if (m_args.exitAfterMs > 0 && ms >= m_args.exitAfterMs)
        finish(L"time");
}

long long TSaverRun::nextFrameMs() const
{
    long long change = scene::kNoChange;
    for (const TScreen& s : m_screens)
        change = scene::earlierChange(change, s.scene->nextChangeMs());
    if (m_clip)
        change = scene::earlierChange(change, m_clip->nextFrameMs(m_lastRunMs));
    long long due = scene::frameDue(m_lastFrameMs, change);
    // What the clock alone does not show still needs looking after, counted
    // from the last look, so that a stream of messages cannot put it off.
    if (m_sound)
        due = scene::earlierChange(due, m_lastRunMs + kSoundCheckMs);
    if (m_args.mode == TRunMode::Embedded)
        due = scene::earlierChange(due, m_lastRunMs + kWindowCheckMs);
    if (m_args.exitAfterMs > 0)
        due = scene::earlierChange(due, m_args.exitAfterMs);
    return due < 0 ? m_lastRunMs + kWindowCheckMs : due;
}

void TSaverRun::report()
{
    // The run's frame times and CPU share, for the benchmark.
    std::vector<double> total(m_composeMs.size());
    for (size_t i = 0; i < total.size(); ++i)
        total[i] = m_composeMs[i] + m_presentMs[i];
    const double wall = (nowMs() - m_startMs) / 1000.0;
    char line[256];
    std::snprintf(line, sizeof line,
                  "frames %d fps %.1f median %.3f compose %.3f present %.3f p95 %.3f cpu %.1f "
                  "pixels %lld",
                  int(total.size()), wall > 0 ? double(total.size()) / wall : 0.0,
                  percentile(total, 50), percentile(m_composeMs, 50), percentile(m_presentMs, 50),
                  percentile(total, 95), wall > 0 ? 100.0 * cpuSeconds() / wall : 0.0,
                  m_shownPixels);
    writeError(fromLatin1(line));
    // What a test sees of the run: each window, its monitor and its style.
    for (const TScreen& s : m_screens)
        writeOut(s.described);
    if (m_sound) {
        for (const std::wstring& line : m_sound->report())
            writeOut(line);
    }
    writeOut(L"ended by " + m_endReason);
}

void TSaverRun::describeWindows()
{
    // Kept while the windows are there: a preview's window goes with its
    // host, which may be before the run reports.
    for (TScreen& s : m_screens) {
        if (!s.window || !IsWindow(s.window))
            continue;
        RECT r;
        GetWindowRect(s.window, &r);
        const LONG_PTR ex = GetWindowLongPtrW(s.window, GWL_EXSTYLE);
        const LONG_PTR style = GetWindowLongPtrW(s.window, GWL_STYLE);
        s.described =
            L"window " + std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L" " +
            std::to_wstring(r.right - r.left) + L"x" + std::to_wstring(r.bottom - r.top) +
            L" monitor " + std::to_wstring(s.monitor.left) + L"," + std::to_wstring(s.monitor.top) +
            L" " + std::to_wstring(s.monitor.right - s.monitor.left) + L"x" +
            std::to_wstring(s.monitor.bottom - s.monitor.top) +
            ((ex & WS_EX_TOPMOST) ? L" topmost" : L"") + ((style & WS_CHILD) ? L" child" : L"") +
            (IsWindowVisible(s.window) ? L" visible" : L"");
    }
}

void TSaverRun::finish(const wchar_t* reason)
{
    if (m_finished)
        return;
    m_finished = true;
    m_endReason = reason;
    describeWindows();
    if (m_sound)
        m_sound->stop();
    PostQuitMessage(0);
}

int TSaverRun::run()
{
    if (m_args.mode == TRunMode::FullScreen) {
        // One full-screen run at a time: the system may start a second.
        m_instanceLock = CreateMutexW(nullptr, TRUE, L"Local\\TessaloomScreensaverFullScreen");
        if (m_instanceLock && GetLastError() == ERROR_ALREADY_EXISTS)
            return 0;
    }
    WNDCLASSW wc = {};
    // Each window keeps its device context: getting one per frame costs a
    // new context (and its font) every time on some systems.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassW(&wc);

    bool ok = true;
    if (m_args.mode == TRunMode::FullScreen) {
        std::vector<MONITORINFO> monitors;
        EnumDisplayMonitors(nullptr, nullptr, collectMonitor, LPARAM(&monitors));
        if (monitors.empty()) {
            MONITORINFO all = {};
            all.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            all.dwFlags = MONITORINFOF_PRIMARY;
            monitors.push_back(all);
        }
        for (const MONITORINFO& m : monitors)
            ok = ok && addWindow(m.rcMonitor, (m.dwFlags & MONITORINFOF_PRIMARY) != 0);
    } else if (m_args.mode == TRunMode::Embedded) {
        const HWND parent = HWND(UINT_PTR(m_args.parentWindow));
        RECT r = {};
        if (!IsWindow(parent) || !GetClientRect(parent, &r)) {
            writeError(L"tessaloom-engine: the preview window is gone");
            return 1;
        }
        ok = addWindow(r, true);
    } else {
        ok = addWindow({0, 0, m_args.width, m_args.height}, true);
    }
    if (!ok) {
        tell(L"tessaloom-engine", L"cannot open the screensaver's window", true);
        return 1;
    }
    if (m_args.mode == TRunMode::FullScreen) {
        SetForegroundWindow(m_screens.front().window);
        SetFocus(m_screens.front().window);
        // Moves count from where the pointer was when the run began (the
        // system may merge a quick move into one message).
        m_haveMouse = GetCursorPos(&m_mouse) != 0;
    }
    startMedia();
    // A timed run says when its windows are up (a test waits for it).
    if (m_args.exitAfterMs > 0) {
        writeOut(L"running");
        // An ordinary window can host another run's preview.
        if (m_args.mode == TRunMode::Window)
            writeOut(L"handle " + std::to_wstring(static_cast<unsigned long long>(
                                      reinterpret_cast<UINT_PTR>(m_screens.front().window))));
    }
    m_startMs = nowMs();
    frame();
    describeWindows();
    // Messages first, then a frame when one is due, then straight to sleep
    // until the next is (a message arriving meanwhile ends the wait at once,
    // so the queue needs no second look). The queue is read without
    // yielding the processor: the wait is where the run goes idle.
    TFrameTimer timer;
    MSG msg;
    bool quit = false;
    while (!quit) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (quit)
            break;
        if (nowMs() >= m_startMs + double(nextFrameMs()))
            frame();
        timer.waitUntil(m_startMs + double(nextFrameMs()));
    }
    if (m_args.exitAfterMs > 0)
        report();
    return 0;
}

} // namespace tlm::win
