#pragma once

#include "platform/clipplayback.h"
#include "platform/framebound.h"
#include "platform/video/videodecoder.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tlm {

// A media player for video clips: open, close, play, stop, length, position,
// a display window with a display rectangle, and a notice when playback ends.
// A worker thread decodes a few frames ahead; everything else, the notices
// included, happens on the thread that owns the player (the GUI thread).
//
// Frames are scaled to the display rectangle and painted with QPainter into
// the display window. Without a window the player still keeps its current
// frame (currentFrame()), so a host may draw it wherever it likes.
//
// The clock runs on wall time while playing, or, with setManualClock(true),
// only through advance(), which then waits for the decoder so that every step
// shows exactly the frame that is due.
class TVideoPlayer : public TClipPlayback {
    Q_OBJECT
public:
    enum class Notify { Successful, Aborted };
    Q_ENUM(Notify)

    explicit TVideoPlayer(QObject* parent = nullptr);
    ~TVideoPlayer() override;

    // Opens synchronously and shows the first frame; raises TError with the
    // decoding library's message when the file cannot be played. An open
    // clip is closed first.
    void open(const QString& path);
    // The same with a decoder already opened on `path` and not yet read,
    // which the player takes over instead of opening the file again.
    void open(const QString& path, TVideoDecoder opened);
    void close();
    bool isOpen() const override { return m_open; }
    QString fileName() const { return m_fileName; }

    // Starts playing at the current position; at the end it starts over from
    // the first frame (automatic rewind). Playing while playing does nothing
    // and raises no notice. Raises TError when nothing is open.
    void play();
    // Holds the current frame; a running playback raises an Aborted notice.
    void stop();
    bool isPlaying() const { return m_clock.isPlaying(); }

    // A held player keeps playing in name (isPlaying() stays true, no notice
    // is raised) but its clock stands and no frame is decoded or shown;
    // released, it goes on from the frame where it stood. For a display
    // that nobody can see.
    void setHeld(bool held);
    bool isHeld() const { return m_clock.isHeld(); }

    qint64 length() const override; // milliseconds
    qint64 position() const;
    QSize videoSize() const;
    double frameRate() const;

    // The window painted into, and the part of it the frames fill. Closing
    // the player forgets both.
    void setDisplay(QWidget* window);
    QWidget* display() const { return m_display; }
    void setDisplayRect(const QRect& rect);
    QRect displayRect() const { return m_rect; }

    // The frame shown now, at the display rectangle's size (the clip's own
    // size while there is no rectangle). A rectangle beyond 4096 pixels a
    // side or 3840 x 2160 pixels in all gives a smaller frame of its shape,
    // stretched over the rectangle when painted.
    QImage currentFrame() const { return m_current; }

    // advance() on a stopped clip: it ends at its last frame without a
    // notice and plays again from the start.

    int framesShown() const { return m_shown; }
    int framesDropped() const { return m_dropped; }
    void resetCounters();

Q_SIGNALS:
    // Queued: arrives after the call that caused it has returned.
    void notify(tlm::TVideoPlayer::Notify kind);
    // A new frame became current.
    void frameChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFirstFrame();
    void startWorker();
    void stopWorker();
    void workerLoop();
    void restartFromFirstFrame();
    void tick() override;
    bool showDue(qint64 now) override;
    void schedule(qint64 now);
    QSize targetSize() const;
    void showFrame(QImage image);
    void repaintDisplay();
    void postNotify(Notify kind);

    TVideoDecoder m_decoder;
    QString m_fileName;
    bool m_open = false;

    QPointer<QWidget> m_display;
    QRect m_rect;
    QImage m_current;
    qint64 m_currentPts = 0;

    int m_shown = 0;
    int m_dropped = 0;

    // Shared with the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<TVideoFrame> m_queue;
    QSize m_target;
    bool m_eof = false;
    bool m_quit = false;
    std::thread m_worker;
};

} // namespace tlm
