#pragma once

#include "engine/schedule.h"
#include "preview/motion.h"
#include "preview/surface.h"
#include "scenecore/logopath.h"
#include "scenecore/placement.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>
#include <future>
#include <vector>

namespace tlm {
struct BgPicture;
}

namespace tlm::engine {

struct TEngineDesign;

// A background picture laid out over a whole screen: black, then the
// picture at its own size at twice its stored offset (the editor previews it
// at half size), or tiled from there; "Moved" tiles shift every other row
// (BgHV) or column by half a tile. A picture that fits or fills the screen
// (BgScale) is scaled smoothly and centred instead, whatever its offset and
// tiling say. An untiled picture decoded in part (TDecodeArea) carries the
// part's corner within the whole as its QImage::offset().
void renderBackgroundLayout(QImage& target, const QImage& picture, const BgPicture& settings);

// One screen's picture of the screensaver at a moment: backgrounds with
// their transitions, the logo on its path, the video frame at its place.
// Frames are composed into an image; advanceTo() redraws only what changed
// since the previous call and says which part that was, so a window
// repaints little while a picture stays or a logo moves over it.
class TEngineScene {
public:
    explicit TEngineScene(const TEngineDesign& design, QSize size = QSize());
    ~TEngineScene();
    TEngineScene(const TEngineScene&) = delete;
    TEngineScene& operator=(const TEngineScene&) = delete;

    void resize(QSize size);
    QSize size() const { return m_size; }

    // Moves the clock to `ms` milliseconds after the start and composes the
    // frame of that moment; returns the part of it that changed. The clock
    // may jump (a snapshot goes straight to its moment); it may not run back
    // without a full redraw.
    QRegion advanceTo(qint64 ms);
    const QImage& frame() const { return m_frame.image(); }

    // The first moment after the last advance at which the clock alone can
    // change the frame: the next logo step, the next visible step of a
    // transition (a wipe's front moves at every moment, a fade in 128
    // steps), the next picture's turn; the last advance's moment itself
    // when a new size or video frame waits to be drawn; kNoChange when
    // nothing will change until something outside the clock does.
    static constexpr qint64 kNoChange = -1;
    qint64 nextChangeMs() const;

    // The video's current frame, drawn at videoRect() from the next advance;
    // `listener` (set once by the scene's window) hears of each new frame.
    void setVideoFrame(const QImage& frame);
    void setVideoFrameListener(std::function<void()> listener)
    {
        m_videoListener = std::move(listener);
    }
    QRect videoRect() const;
    bool showsVideo() const;

    // Where the logo is drawn now (empty without a logo, or while it is
    // wholly off the screen).
    QRect logoRect() const;
    TBackgroundState backgroundState() const { return m_state; }
    // The frame or a picture's screen-sized layout could not be allocated:
    // what was drawn lacks it (black there).
    bool outOfMemory() const { return m_outOfMemory; }

private:
    QImage layout(int index);
    // Holds the pictures from the moment `to` comes in over `from`: it and
    // the one after it, which is decoded and laid out ahead.
    void holdPictures(int from, int to);
    void layOutAhead(int index);
    void abandonAhead();
    quint32* frameRow(int y);
    // Draws the background of the current moment into `area` of the frame.
    void drawBackground(const QRect& area);
    QRegion updateBackground(qint64 ms);
    void stepLogo(qint64 ms);
    void overlayLogo(const QRect& logo);
    bool logoMoves() const;
    qint64 nextBackgroundChangeMs() const;

    const TEngineDesign& m_design;
    QSize m_size;
    std::vector<TSlot> m_slots;
    std::vector<int> m_transTypes; // beside m_slots
    bool m_full = true;
    bool m_outOfMemory = false;
    qint64 m_lastMs = 0;

    // The screen-sized layouts of the pictures that the current transition
    // needs; the background is drawn from them straight into the frame.
    struct TLayout {
        int index = -1;
        QImage image;
    };
    std::vector<TLayout> m_layouts;
    int m_heldFor = -2;
    bool m_aheadDue = false;
    // The next picture's layout, made on a worker once it is decoded, so
    // that the frame a transition starts in only draws.
    struct TLayoutAhead {
        int index = -1;
        QSize size;
        std::future<QImage> image;
    };
    TLayoutAhead m_ahead;
    // Layouts no longer wanted; they finish unseen.
    std::vector<std::future<QImage>> m_abandoned;
    TBackgroundState m_state;
    bool m_haveState = false;
    int m_fadeLevel = -1;
    quint32 m_fadeAlpha = 0;

    TSurface m_frame;

    scene::TLogoPath m_path;
    QRect m_drawnLogo;

    QImage m_video;
    bool m_videoDirty = false;
    std::function<void()> m_videoListener;
};

} // namespace tlm::engine
