#pragma once

#include "media/videoclip.h"
#include "platform/clipplayback.h"
#include "platform/framebound.h"

#include <QImage>
#include <QObject>
#include <QTimer>

namespace tlm {

// Plays a video clip round and round, keeping the frame due now; it draws
// nothing itself (no widgets), its host paints currentFrame().
//
// The clock runs on wall time while playing, or, with setManualClock(true),
// only through advance(), which then waits for the decoder so that every
// step shows exactly the frame that is due.
class TClipPlayer : public TClipPlayback {
    Q_OBJECT
public:
    explicit TClipPlayer(QObject* parent = nullptr);
    ~TClipPlayer() override;

    // The size frames are decoded at (the clip's own when empty): set before
    // open(); bounded to 4096 pixels a side and 3840 x 2160 in all.
    void setFrameSize(const QSize& size);
    // Opens synchronously and shows the first frame; raises TError.
    void open(const TMediaSource& source);
    void close();
    bool isOpen() const override { return m_clip.isOpen(); }

    // Plays from the current position; after the last frame the clip starts
    // again from its first.
    void play();
    void stop();
    bool isPlaying() const { return m_clock.isPlaying(); }

    qint64 length() const override { return m_clip.lengthMs(); }
    QSize videoSize() const { return m_clip.videoSize(); }
    QImage currentFrame() const { return m_current; }

    int framesShown() const { return m_shown; }
    int framesDropped() const { return m_dropped; }

Q_SIGNALS:
    void frameChanged();

private:
    void tick() override;
    void restartFromFirstFrame();
    bool showDue(qint64 now) override;
    void schedule(qint64 now);
    void showFrame(QImage image);

    TVideoClip m_clip;
    QSize m_size;
    QImage m_current;
    qint64 m_currentPts = 0;
    int m_shown = 0;
    int m_dropped = 0;
};

} // namespace tlm
