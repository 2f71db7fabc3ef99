#pragma once

#include "engine/commandline.h"
#include "engine/framepacer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <memory>
#include <vector>

namespace tlm {
class TClipPlayer;
struct TMediaSource;
} // namespace tlm

namespace tlm::engine {

class TContainer;
struct TEntry;
class TEngineWindow;
class TSoundtrack;
struct TEngineDesign;

// One run of the screensaver on screen: its windows (one per screen in full
// screen, one inside the host window, or one ordinary window), the clock
// that drives their frames, the video and the sound, and the rules for
// ending: input in full screen, the host window going away, SIGTERM.
class TEngineRun : public QObject {
    Q_OBJECT
public:
    TEngineRun(const TContainer& container, const TEngineDesign& design,
               const EngineOptions& options, QObject* parent = nullptr);
    ~TEngineRun() override;

    // Shows the windows and starts the clock; false with `error` set.
    bool start(QString* error);
    TEngineWindow* window(int i) const { return m_windows[size_t(i)].get(); }
    int windowCount() const { return int(m_windows.size()); }

Q_SIGNALS:
    // The run ended (input, host window gone, SIGTERM); the application quits.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TEngineWindow* addWindow();
    void startMedia();
    void watchHost();
    void finish();
    // Ends the run, saying why on standard output when it was started with
    // a time to end after (for tests, as the Windows engine does).
    void finishBy(const char* reason);

    const TContainer& m_container;
    const TEngineDesign& m_design;
    EngineOptions m_options;
    std::vector<std::unique_ptr<TEngineWindow>> m_windows;
    TEngineWindow* m_videoWindow = nullptr;
    std::unique_ptr<TClipPlayer> m_video;
    std::unique_ptr<TSoundtrack> m_sound;
    TFramePacer m_pacer;
    QTimer m_hostTimer;
    QTimer m_exitTimer;
    // Says "running" once every window is on screen, so that input sent
    // after it reaches them.
    QTimer m_shownTimer;
    // How often each track started, for the report of a timed run.
    std::vector<int> m_trackStarts;
    bool m_finished = false;
    bool m_haveMousePos = false;
    QPointF m_mousePos;
};

// Where an entry's media is read: the container file at the entry's place,
// or the bytes of a container held in memory.
TMediaSource mediaSource(const TContainer& container, const TEntry& entry);

// Renders the frame at options.snapshotMs into options.snapshotFile, with
// the clock stepped rather than waited for. Returns the exit status.
int runSnapshot(const TContainer& container, const TEngineDesign& design,
                const EngineOptions& options);

// "/c": the personalised texts and "Config" bitmap, or the program's name.
// The dialog needs no more of the design than that: configDesign() reads
// only those, leaving the pictures the screen shows undecoded, so that the
// dialog opens as fast for a design of 25 pictures as for one of none.
bool configDesign(const TContainer& container, TEngineDesign* design, QString* error);
QStringList configTexts(const TEngineDesign& design);
int runConfig(const TEngineDesign& design, const EngineOptions& options);

// Installed for SIGTERM and SIGINT: a running run ends at once, even while
// it sleeps between frames.
void installStopSignals();
bool stopRequested();
// After a run that a stop signal ended has cleaned up: ends the process by
// that signal, as its sender expects of a program that did not catch it.
void endByStopSignal();

} // namespace tlm::engine
