#pragma once

#include "platform/video/videoplayer.h"
#include "preview/backgroundlayer.h"

#include <QString>

namespace tlm {

// The floating video preview: a video clip plays in a child window
// (VideoPanel) over the background layer, loops endlessly and, with
// VideoEnable, bounces around inside the control like the floating logo.
// The clip is opened, played, stopped and closed through a TVideoPlayer that
// paints its frames into VideoPanel.
class TVideoFloat : public TBackgroundLayer {
    Q_OBJECT
    Q_PROPERTY(QString VideoFile READ VideoFile WRITE setVideoFile)
    Q_PROPERTY(bool VideoEnable READ VideoEnable WRITE setVideoEnable)
    Q_PROPERTY(bool VideoVisible READ VideoVisible WRITE setVideoVisible)
    Q_PROPERTY(int VideoWidth READ VideoWidth WRITE setVideoWidth)
    Q_PROPERTY(int VideoHeight READ VideoHeight WRITE setVideoHeight)
    Q_PROPERTY(int VideoLeft READ VideoLeft WRITE setVideoLeft)
    Q_PROPERTY(int VideoTop READ VideoTop WRITE setVideoTop)
    Q_PROPERTY(int VideoStepX READ VideoStepX WRITE setVideoStepX)
    Q_PROPERTY(int VideoStepY READ VideoStepY WRITE setVideoStepY)
    Q_PROPERTY(int VideoSpeed READ VideoSpeed WRITE setVideoSpeed)

public:
    static constexpr int kInitialVideoWidth = 320;
    static constexpr int kInitialVideoHeight = 240;

    explicit TVideoFloat(QWidget* parent = nullptr);
    ~TVideoFloat() override;

    // Opens and plays the file (the same file again restarts it), or, when
    // empty, stops and closes the video and hides its window. Raises TError
    // when the file cannot be opened; VideoFile then keeps the new value and
    // nothing plays.
    QString VideoFile() const { return m_VideoFile; }
    void setVideoFile(const QString& value);
    // The same, playing from a decoder already opened on `value` (a clip
    // just checked) rather than opening the file again.
    void setVideoFile(const QString& value, TVideoDecoder opened);
    // Makes the video window move (the motion timer at VideoSpeed).
    bool VideoEnable() const { return m_VideoEnable; }
    void setVideoEnable(bool value);
    bool VideoVisible() const { return m_VideoVisible; }
    void setVideoVisible(bool value);
    int VideoWidth() const { return m_VideoWidth; }
    void setVideoWidth(int value);
    int VideoHeight() const { return m_VideoHeight; }
    void setVideoHeight(int value);
    int VideoLeft() const { return m_VideoLeft; }
    void setVideoLeft(int value);
    int VideoTop() const { return m_VideoTop; }
    void setVideoTop(int value);
    // Pixels per tick; a value <= 0 is stored as 1. The velocity takes the
    // new magnitude and keeps its direction.
    int VideoStepX() const { return m_VideoStepX; }
    void setVideoStepX(int value);
    int VideoStepY() const { return m_VideoStepY; }
    void setVideoStepY(int value);
    int VideoSpeed() const { return m_VideoSpeed; }
    void setVideoSpeed(int value);

    // Handler of the player's notices: while Playing, plays again (the
    // player rewinds a finished clip first).
    void LoopVideo();
    // One movement step of the floating position, on the screen surface's size.
    void FloatStep();

    // ---- Children and internal state, for hosts and tests ----
    QWidget* VideoPanel() const { return m_VideoPanel; }
    TVideoPlayer& VideoPlayer() { return m_VideoPlayer; }
    const TVideoPlayer& VideoPlayer() const { return m_VideoPlayer; }
    // The player's file name and enabled state, as the control sets them.
    QString playerFileName() const { return m_playerFileName; }
    bool playerEnabled() const { return m_playerEnabled; }
    bool Playing() const { return m_Playing; }
    int VideoX() const { return m_VideoX; }
    int VideoY() const { return m_VideoY; }
    int StepDX() const { return m_StepDX; }
    int StepDY() const { return m_StepDY; }
    // How many notices restarted playback.
    int restartCount() const { return m_restartCount; }

protected:
    // FloatStep, then the window follows: first its top, then its left.
    void MotionStep() override;
    // An unseen preview holds its clip where it stands.
    void heldChanged(bool held) override;

private:
    void applyDisplayRect();

    QString m_VideoFile;
    bool m_VideoEnable = false;
    bool m_VideoVisible = true;
    int m_VideoWidth = kInitialVideoWidth;
    int m_VideoHeight = kInitialVideoHeight;
    int m_VideoLeft = 0;
    int m_VideoTop = 0;
    int m_VideoStepX = 1;
    int m_VideoStepY = 1;
    int m_VideoSpeed = 100;

    bool m_Playing = false;
    int m_VideoX = 0;
    int m_VideoY = 0;
    int m_StepDX = 1;
    int m_StepDY = 1;
    QString m_playerFileName;
    bool m_playerEnabled = false;
    int m_restartCount = 0;

    QWidget* m_VideoPanel = nullptr;
    TVideoPlayer m_VideoPlayer;
};

} // namespace tlm
