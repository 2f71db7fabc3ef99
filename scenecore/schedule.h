#pragma once

#include <vector>

// The timing and geometry of a screensaver's frames in plain integers (and
// the doubles of a transition's progress), free of Qt: the Linux and the
// Windows engines draw from the same numbers.
namespace tlm::scene {

// Transition kinds by their index in the editor's list ("BgTranstype").
enum TransType {
    kCut = 0,
    kLeftToRight,
    kRightToLeft,
    kTopToBottom,
    kBottomToTop,
    kLeftTopToRightBottom,
    kRightBottomToLeftTop,
    kLeftBottomToRightTop,
    kRightTopToLeftBottom,
    kFade,
};

// The size of the editor's preview controls, whose pace the screensaver keeps.
inline constexpr int kPreviewWidth = 281;
inline constexpr int kPreviewHeight = 193;

// Ticks the preview controls need for a transition on a w x h area: one for
// "Cut", then one per 2-pixel strip until the front passes the far edge
// (141 for "Left to Right" on 281 x 193, 238 for the diagonals). A fade has
// no preview kind; it takes as long as a horizontal wipe. Values outside the
// list act as "Cut".
int previewTransitionTicks(int transType, int w = kPreviewWidth, int h = kPreviewHeight);

// One background picture's timing: its transition's length and its stay.
struct TSlot {
    long long transitionMs = 0;
    long long holdMs = 0;
};

// A picture's slot from its stored speed (ms per tick) and display time.
// A speed below 1 ms counts as 1 ms (the editor keeps 25 to 500) so that a
// transition always ends; a negative display time counts as 0.
TSlot makeSlot(int transType, int speedMs, int displayMs);

// What the background shows at a moment: picture `to` coming in over
// `from` (-1: black), `progress` from 0 (nothing of it yet) to 1 (all).
struct TBackgroundState {
    int from = -1;
    int to = -1; // -1: no picture at all
    double progress = 0;
    // Milliseconds since this transition began.
    long long elapsedMs = 0;
};

// Pictures 0 .. n-1 in turn, endlessly; the first comes in over black, every
// later one over the one before it. A single picture stays once it is in.
TBackgroundState backgroundState(const std::vector<TSlot>& slots, long long ms);

// The part of row y (0 <= y < h) of a w x h screen that the incoming picture
// covers at `progress`: columns [x0, x1). Wipes move their front smoothly,
// at the preview's direction; "Cut" covers everything at progress 1 only; a
// fade covers nothing (it blends instead).
struct TSpan {
    int x0 = 0;
    int x1 = 0;
    bool empty() const { return x1 <= x0; }
};
TSpan wipeSpan(int transType, int w, int h, double progress, int y);

// A fade moves in this many steps: each changes a channel by at most 2 of
// 255, too little to see, so a full-screen blend is redone only per step.
inline constexpr int kFadeSteps = 128;
inline int fadeLevel(double progress)
{
    return int(progress * kFadeSteps + 0.5);
}
// The incoming picture's weight at a level, 0 to 256.
inline unsigned fadeAlpha(int level)
{
    return unsigned(level * 256 / kFadeSteps);
}

struct TPoint {
    int x = 0;
    int y = 0;
};

// Top-left corner of a videoW x videoH video at position `pos` (1 top left,
// 2 bottom left, 3 centre, 4 top right, 5 bottom right; others centre).
TPoint videoPosition(int pos, int screenW, int screenH, int videoW, int videoH);

// The designer offers at most 700 x 700; a container asking for more is held
// to a size whose frames still fit in memory.
inline constexpr int kMaxVideoSide = 4096;
inline int videoSide(int stored)
{
    return stored < 1 ? 1 : (stored > kMaxVideoSide ? kMaxVideoSide : stored);
}

// The clip loops: the point of its round that is due `ms` after the start.
inline long long clipPosition(long long ms, long long lengthMs)
{
    return lengthMs > 0 ? ms % lengthMs : 0;
}

} // namespace tlm::scene
