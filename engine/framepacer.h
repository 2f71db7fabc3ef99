#pragma once

#include "scenecore/pacing.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace tlm::engine {

class TEngineWindow;

// The clock of a run: draws a frame only when one of its windows' scenes
// is due to change (a logo step, a transition's step, the next picture, a
// video frame, a new size), at most one per display frame, and sleeps on a
// single timer in between. A still picture costs no frames at all.
class TFramePacer : public QObject {
    Q_OBJECT
public:
    // The shortest time between two frames: at most 60 per second.
    static constexpr qint64 kFrameMs = scene::kFrameMs;

    explicit TFramePacer(QObject* parent = nullptr);

    void addWindow(TEngineWindow* window);
    // Starts the clock at 0 and draws the first frame.
    void start();
    void stop();
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    // The clock's moment of the next frame; -1 while asleep until something
    // besides the clock changes a picture.
    qint64 nextFrameMs() const { return m_nextMs; }
    int framesDrawn() const { return m_frames; }

    // When the frame after one drawn at `lastFrameMs` is due, for a scene
    // that changes next at `changeMs` (-1: never).
    static qint64 frameDue(qint64 lastFrameMs, qint64 changeMs);

Q_SIGNALS:
    // A frame was composed and repainted in `nanoseconds`.
    void frameDrawn(qint64 nanoseconds);

private:
    void frame();
    void schedule();

    std::vector<QPointer<TEngineWindow>> m_windows;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_drawing = false;
    qint64 m_lastFrameMs = 0;
    qint64 m_nextMs = -1;
    int m_frames = 0;
};

} // namespace tlm::engine
