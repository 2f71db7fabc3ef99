#pragma once

#include "platform/ttimer.h"
#include "preview/picture.h"
#include "preview/surface.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace tlm {

// An event with its sender, as the controls raise OnBgTransEnd.
using TNotifyEvent = std::function<void(QObject* sender)>;

// The background layer shared by the preview controls (TImageFloat,
// TImageCircle, TVideoFloat): a colour and two placed pictures, nine wipe
// transitions from the second picture over the first, the off-screen
// composition of one frame and the three timers. A control derives from it,
// supplies its movement step (MotionStep) and its overlay (DrawOverlay), and
// passes the few ways in which it differs as a TLayerVariant.
//
// Frames are composed into FrameSurface and copied once onto ScreenSurface;
// paintEvent only shows ScreenSurface. Drawing happens from the timers and
// the setters. Ticks can be run directly from tests: StartUp(),
// TransitionTick(), MotionTick() (or StartupTimer().Tick() and so on, which
// route errors to the standard error report as a real tick does).
//
// Property access: a getter named as the property (BgSpeed()) and a setter
// set + property name (setBgSpeed(200)); both are also Qt properties.
//
// A control on this layer, for example the video preview:
//
//   class TVideoFloat : public TBackgroundLayer {
//   public:
//       explicit TVideoFloat(QWidget* parent)
//           : TBackgroundLayer({/*refreshDrawsNext*/ true,
//                               /*composeTransitionWhileStill*/ true}, parent) {}
//       void setVideoEnable(bool on) { m_VideoEnable = on; enableMotion(on); }
//       void setVideoSpeed(int ms) { m_VideoSpeed = ms; setMotionInterval(ms); }
//   protected:
//       void MotionStep() override;   // floatAxisStep() on the window position
//       void StartUpDone() override;  // attach LoopVideo to the player
//   };
//
// MotionTick() then runs MotionStep() and composes by the layer's timer rule.
class TBackgroundLayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool BgVisible READ BgVisible WRITE setBgVisible)
    Q_PROPERTY(bool BgEnabled READ BgEnabled WRITE setBgEnabled)
    Q_PROPERTY(QColor BgColor READ BgColor WRITE setBgColor)
    Q_PROPERTY(int BgEffect READ BgEffect WRITE setBgEffect)
    Q_PROPERTY(int BgSpeed READ BgSpeed WRITE setBgSpeed)
    Q_PROPERTY(tlm::TPicture Bg1Image READ Bg1Image WRITE setBg1Image)
    Q_PROPERTY(bool Bg1Center READ Bg1Center WRITE setBg1Center)
    Q_PROPERTY(bool Bg1AutoSize READ Bg1AutoSize WRITE setBg1AutoSize)
    Q_PROPERTY(int Bg1Left READ Bg1Left WRITE setBg1Left)
    Q_PROPERTY(int Bg1Top READ Bg1Top WRITE setBg1Top)
    Q_PROPERTY(int Bg1Width READ Bg1Width WRITE setBg1Width)
    Q_PROPERTY(int Bg1Height READ Bg1Height WRITE setBg1Height)
    Q_PROPERTY(tlm::TPicture Bg2Image READ Bg2Image WRITE setBg2Image)
    Q_PROPERTY(bool Bg2Center READ Bg2Center WRITE setBg2Center)
    Q_PROPERTY(bool Bg2AutoSize READ Bg2AutoSize WRITE setBg2AutoSize)
    Q_PROPERTY(int Bg2Left READ Bg2Left WRITE setBg2Left)
    Q_PROPERTY(int Bg2Top READ Bg2Top WRITE setBg2Top)
    Q_PROPERTY(int Bg2Width READ Bg2Width WRITE setBg2Width)
    Q_PROPERTY(int Bg2Height READ Bg2Height WRITE setBg2Height)

public:
    // How a control's copy of the layer differs from the logo controls'.
    struct TLayerVariant {
        // RefreshSurfaces (after a BgColor write) also redraws NextSurface.
        bool refreshDrawsNext = false;
        // TransitionTick also composes after every tick while the motion
        // timer is switched off (motionEnabled() false).
        bool composeTransitionWhileStill = false;
    };

    static constexpr int kStartupInterval = 100;
    static constexpr int kSwatchSize = 10;

    ~TBackgroundLayer() override;

    // ---- Published background properties ----
    bool BgVisible() const { return m_BgVisible; }
    void setBgVisible(bool value);
    bool BgEnabled() const { return m_BgEnabled; }
    void setBgEnabled(bool value);
    QColor BgColor() const { return m_BgColor; }
    void setBgColor(const QColor& value);
    int BgEffect() const { return m_BgEffect; }
    void setBgEffect(int value) { m_BgEffect = value; }
    int BgSpeed() const { return m_BgSpeed; }
    void setBgSpeed(int value);

    // Reading a picture gives the holder's picture itself; writing copies.
    TPicture& Bg1Image() { return m_Bg1.holder.picture(); }
    const TPicture& Bg1Image() const { return m_Bg1.holder.picture(); }
    void setBg1Image(const TPicture& value);
    bool Bg1Center() const { return m_Bg1.center; }
    void setBg1Center(bool value) { setCenter(m_Bg1, value); }
    bool Bg1AutoSize() const { return m_Bg1.autoSize; }
    void setBg1AutoSize(bool value) { setAutoSize(m_Bg1, value); }
    int Bg1Left() const { return m_Bg1.left; }
    void setBg1Left(int value) { setLeft(m_Bg1, value); }
    int Bg1Top() const { return m_Bg1.top; }
    void setBg1Top(int value) { setTop(m_Bg1, value); }
    int Bg1Width() const { return m_Bg1.width; }
    void setBg1Width(int value) { setWidth(m_Bg1, value); }
    int Bg1Height() const { return m_Bg1.height; }
    void setBg1Height(int value) { setHeight(m_Bg1, value); }
    // Fit or Fill: the picture is drawn whole-scaled and centred in the
    // control instead of at its place and size (both are kept).
    TPictureScale Bg1Scale() const { return m_Bg1.scale; }
    void setBg1Scale(TPictureScale value) { m_Bg1.scale = value; }

    TPicture& Bg2Image() { return m_Bg2.holder.picture(); }
    const TPicture& Bg2Image() const { return m_Bg2.holder.picture(); }
    void setBg2Image(const TPicture& value);
    bool Bg2Center() const { return m_Bg2.center; }
    void setBg2Center(bool value) { setCenter(m_Bg2, value); }
    bool Bg2AutoSize() const { return m_Bg2.autoSize; }
    void setBg2AutoSize(bool value) { setAutoSize(m_Bg2, value); }
    int Bg2Left() const { return m_Bg2.left; }
    void setBg2Left(int value) { setLeft(m_Bg2, value); }
    int Bg2Top() const { return m_Bg2.top; }
    void setBg2Top(int value) { setTop(m_Bg2, value); }
    int Bg2Width() const { return m_Bg2.width; }
    void setBg2Width(int value) { setWidth(m_Bg2, value); }
    int Bg2Height() const { return m_Bg2.height; }
    void setBg2Height(int value) { setHeight(m_Bg2, value); }
    TPictureScale Bg2Scale() const { return m_Bg2.scale; }
    void setBg2Scale(TPictureScale value) { m_Bg2.scale = value; }

    // Raised with the control as sender when a transition ends, inside the
    // tick, after BgEnabled was cleared and before the tick composes.
    const TNotifyEvent& OnBgTransEnd() const { return m_OnBgTransEnd; }
    void setOnBgTransEnd(TNotifyEvent handler) { m_OnBgTransEnd = std::move(handler); }

    // ---- Operations ----
    void StartUp();
    void ComposeFrame();
    void DrawBackground();
    void DrawNextBackground();
    void RefreshSurfaces();
    void TransitionTick();
    void MotionTick();
    virtual void DoBgTransEnd();

    // ---- Children and internal state, for hosts and tests ----
    TTimer& StartupTimer() { return m_StartupTimer; }
    TTimer& TransitionTimer() { return m_TransitionTimer; }
    TTimer& MotionTimer() { return m_MotionTimer; }
    const QImage& ColourSwatch() const { return m_ColourSwatch; }
    const TSurface& ScreenSurface() const { return m_ScreenSurface; }
    const TSurface& FrameSurface() const { return m_FrameSurface; }
    const TSurface& BackgroundSurface() const { return m_BackgroundSurface; }
    const TSurface& NextSurface() const { return m_NextSurface; }
    const TPictureHolder& Bg1Holder() const { return m_Bg1.holder; }
    const TPictureHolder& Bg2Holder() const { return m_Bg2.holder; }
    int ActiveEffect() const { return m_ActiveEffect; }
    int WipeX() const { return m_WipeX; }
    int WipeY() const { return m_WipeY; }
    bool NeedsInit() const { return m_NeedsInit; }
    // The motion timer's interval (LogoSpeed or VideoSpeed).
    int motionInterval() const { return m_motionInterval; }
    bool motionEnabled() const { return m_motionEnabled; }
    // Frames composed so far (each reached ScreenSurface in one copy).
    long long frameCount() const { return m_frameCount; }
    // True while the control cannot be seen in its shown window (another
    // page is current, or the window is minimised): its timers are held, so
    // it draws nothing until it is shown again. A control whose window was
    // never shown runs as usual.
    bool held() const { return m_held; }

protected:
    explicit TBackgroundLayer(const TLayerVariant& variant, QWidget* parent = nullptr);

    // One movement step of the control (FloatStep, CircleStep, ...).
    virtual void MotionStep() = 0;
    // What the control draws over the background, once ComposeFrame has
    // laid the background down.
    virtual void DrawOverlay(TSurface& frame) { Q_UNUSED(frame); }
    // Runs at the end of StartUp.
    virtual void StartUpDone() {}
    // Runs when held() changes; the timers are held or released already.
    virtual void heldChanged(bool held) { Q_UNUSED(held); }
    // Holds or releases the control after its visibility changed; returns
    // held(). Also run at each tick, since a control on a hidden page is
    // told nothing when its window is first shown.
    bool followScreen(bool hiddenByWindowSystem = false);

    // The motion timer: the interval (set at once) and, as LogoEnable and
    // VideoEnable do, interval and enabled state together.
    void setMotionInterval(int ms);
    void enableMotion(bool enabled);

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Gives the four surfaces the control's size; true when NextSurface changed.
    bool sizeSurfaces();
    void fillSwatch();
    // One picture slot: the current picture (1) or the next one (2), with
    // the place and size it is drawn at.
    struct TBackgroundSlot {
        TPictureHolder holder;
        bool center = false;
        bool autoSize = false;
        int left = 0;
        int top = 0;
        int width = TPictureHolder::kInitialSize;
        int height = TPictureHolder::kInitialSize;
        TPictureScale scale = TPictureScale::AsPlaced;
    };
    void setCenter(TBackgroundSlot& slot, bool value);
    void applyCenter(TBackgroundSlot& slot);
    void setAutoSize(TBackgroundSlot& slot, bool value);
    void setLeft(TBackgroundSlot& slot, int value);
    void setTop(TBackgroundSlot& slot, int value);
    void setWidth(TBackgroundSlot& slot, int value);
    void setHeight(TBackgroundSlot& slot, int value);
    void drawSlot(TSurface& surface, const TBackgroundSlot& slot);
    void startTransition();

    TLayerVariant m_variant;

    bool m_BgVisible = false;
    bool m_BgEnabled = false;
    QColor m_BgColor = QColor(255, 0, 0);
    int m_BgEffect = 0;
    int m_BgSpeed = 100;
    TNotifyEvent m_OnBgTransEnd;

    int m_ActiveEffect = 0;
    int m_WipeX = 0;
    int m_WipeY = 0;
    bool m_NeedsInit = true;
    int m_motionInterval = 100;
    bool m_motionEnabled = false;
    long long m_frameCount = 0;
    bool m_held = false;

    QImage m_ColourSwatch;
    TSurface m_ScreenSurface;
    TSurface m_FrameSurface;
    TSurface m_BackgroundSurface;
    TSurface m_NextSurface;
    TBackgroundSlot m_Bg1;
    TBackgroundSlot m_Bg2;
    TTimer m_StartupTimer;
    TTimer m_TransitionTimer;
    TTimer m_MotionTimer;
};

} // namespace tlm
