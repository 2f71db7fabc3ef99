#pragma once

#include "scenecore/containerindex.h"
#include "scenecore/logopath.h"
#include "scenecore/schedule.h"
#include "windows/engine/dib.h"

#include <memory>
#include <vector>

namespace tlm::win {

class TContainerFile;

// A design's pictures decoded: the logo and mask at the drawing size, one
// layout source per background picture, the "Config" bitmap.
struct TPictures {
    std::unique_ptr<TDib> logo;
    // The logo's pixels are premultiplied and drawn by their alpha.
    bool logoHasAlpha = false;
    std::unique_ptr<TDib> mask;
    std::vector<std::unique_ptr<TDib>> backgrounds;
    std::unique_ptr<TDib> config;
};

// False with `error` naming the entry that is no readable picture.
bool loadPictures(const TContainerFile& file, TPictures* pictures, std::wstring* error);

// One screen's picture of the screensaver at a moment, drawn with GDI from
// the screen core's numbers: backgrounds with their transitions, the logo
// on its path ((background AND mask) OR logo), the video frame at its place.
class TGdiScene {
public:
    TGdiScene(const scene::TSceneDesign& design, const TPictures& pictures);
    TGdiScene(const TGdiScene&) = delete;
    TGdiScene& operator=(const TGdiScene&) = delete;

    // False when the frame cannot be allocated.
    bool resize(int w, int h);
    int width() const { return m_w; }
    int height() const { return m_h; }
    // Moves the clock to `ms` after the start and composes that frame; the
    // clock may jump forward, and going back starts the logo's path again.
    // False when the frame is the one composed last (nothing moved). Only
    // the part that changed is composed again; changed() says which.
    bool advanceTo(long long ms);
    // The parts of the frame the last advance changed (none: nothing).
    const std::vector<RECT>& changed() const { return m_changed; }
    // The first moment after the last advance at which the clock alone
    // changes the frame, by the screen core's pacing rules; kNoChange
    // (-1) while nothing will until a new video frame.
    long long nextChangeMs() const;
    const TDib& frame() const { return *m_frame; }

    bool showsVideo() const;
    int videoWidth() const { return scene::videoSide(m_design.hSize); }
    int videoHeight() const { return scene::videoSide(m_design.vSize); }
    // A packed DIB (header, colours, pixels) from the video decoder, drawn
    // at the video's place from the next advance on.
    void setVideoFrame(const BITMAPINFOHEADER* frame);
    // A layout or the frame could not be allocated: that part is black.
    bool outOfMemory() const { return m_outOfMemory; }

private:
    const TDib* layout(int index);
    // Composes `area` of the frame: background, logo, video.
    void drawBackground(const scene::TBackgroundState& st, const RECT& area);
    void drawLogo();
    RECT logoRect(int x, int y) const;
    bool logoMoves() const;
    void addWipeChange(const scene::TBackgroundState& st, double before,
                       std::vector<RECT>* parts) const;

    const scene::TSceneDesign& m_design;
    const TPictures& m_pictures;
    std::vector<scene::TSlot> m_slots;
    std::vector<int> m_transTypes; // beside m_slots
    scene::TBackgroundState m_state;
    long long m_lastMs = 0;
    std::vector<RECT> m_changed;
    int m_w = 0;
    int m_h = 0;
    std::unique_ptr<TDib> m_frame;
    struct TLayout {
        int index = -1;
        std::unique_ptr<TDib> dib;
    };
    std::vector<TLayout> m_layouts;
    scene::TLogoPath m_path;
    TDib m_video;
    bool m_haveVideo = false;
    // What the last frame showed, to leave an unchanged frame as it is.
    struct TShown {
        int from = -2;
        int to = -2;
        double progress = -1;
        int logoX = 0;
        int logoY = 0;
        unsigned videoFrames = 0;
        bool operator==(const TShown& o) const
        {
            return from == o.from && to == o.to && progress == o.progress && logoX == o.logoX &&
                   logoY == o.logoY && videoFrames == o.videoFrames;
        }
    };
    TShown m_shown;
    bool m_haveShown = false;
    unsigned m_videoFrames = 0;
    bool m_outOfMemory = false;
};

// Lays picture `source` out over `target` (black, the picture at twice its
// offset, or tiled from there, or scaled to fit or fill it) as the Linux
// engine lays it out.
void renderLayout(TDib& target, const TDib& source, const scene::TSceneBackground& settings);

} // namespace tlm::win
