#pragma once

#include "windows/common/tempfolder.h"
#include "windows/engine/arguments.h"
#include "windows/engine/gdiscene.h"
#include "windows/engine/soundtrack.h"
#include "windows/engine/videoclip.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace tlm::win {

class TContainerFile;

// One run of the screensaver on screen: a window per monitor in full screen
// (ended by a key, a click or a mouse move of more than 10 pixels), a child
// of the display settings' preview window, or an ordinary window; the clock
// that drives their frames, the video and the sound.
class TSaverRun {
public:
    TSaverRun(const TContainerFile& file, const TPictures& pictures, const TArguments& args);
    ~TSaverRun();
    TSaverRun(const TSaverRun&) = delete;
    TSaverRun& operator=(const TSaverRun&) = delete;

    // Shows the windows and runs until the end; the exit status.
    int run();

private:
    struct TScreen {
        HWND window = nullptr;
        HDC dc = nullptr; // the window's own, for its life
        std::unique_ptr<TGdiScene> scene;
        RECT monitor = {};
        // The window, its monitor and its style, as a timed run reports them.
        std::wstring described;
    };
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    bool addWindow(const RECT& area, bool primary);
    void startMedia();
    void frame();
    // The run's moment of the next frame: the earliest change of a scene or
    // the clip, kept apart by the pacing rules.
    long long nextFrameMs() const;
    // Ends the run; `reason` is what a timed run reports.
    void finish(const wchar_t* reason);
    // Notes each window as it stands, for the report.
    void describeWindows();
    void report();

    const TContainerFile& m_file;
    const TPictures& m_pictures;
    TArguments m_args;
    std::vector<TScreen> m_screens;
    size_t m_videoScreen = 0;
    TTempFolder m_scratch;
    std::unique_ptr<TVideoClip> m_clip;
    long m_videoSample = -1;
    std::unique_ptr<TSoundtrack> m_sound;
    double m_startMs = 0;
    long long m_lastFrameMs = 0; // the last frame that changed something
    long long m_lastRunMs = 0;   // the last call of frame()
    bool m_finished = false;
    std::wstring m_endReason;
    bool m_haveMouse = false;
    POINT m_mouse = {};
    HANDLE m_instanceLock = nullptr;
    // Per frame: composing all screens' frames, and showing them.
    std::vector<double> m_composeMs;
    std::vector<double> m_presentMs;
    // All the pixels sent to the windows.
    long long m_shownPixels = 0;
};

} // namespace tlm::win
