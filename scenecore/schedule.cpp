/*
 * Places pictures in time and on screen by plain arithmetic. makeSlot turns stored settings into
 * durations, backgroundState finds the slot a moment falls in and how far its transition has come,
 * and wipeSpan turns that progress into the covered columns of one row. Nothing is kept between
 * calls, so moments may be asked for in any order.
 */
#include "scenecore/schedule.h"

#include <algorithm>
#include <cmath>

namespace tlm::scene {

int previewTransitionTicks(int transType, int w, int h)
{
    // The strip loop ends on the first tick whose progress exceeds the
    // extent: extent div 2 + 1 ticks of 2 pixels.
    auto strips = [](int extent) { return std::max(0, extent) / 2 + 1; };
    switch (transType) {
    case kLeftToRight:
    case kRightToLeft:
    case kFade:
        return strips(w);
    case kTopToBottom:
    case kBottomToTop:
        return strips(h);
    case kLeftTopToRightBottom:
    case kRightBottomToLeftTop:
    case kLeftBottomToRightTop:
    case kRightTopToLeftBottom:
        return strips(w + h);
    default:
        return 1;
    }
}

TSlot makeSlot(int transType, int speedMs, int displayMs)
{
    TSlot s;
    // At 281 columns a horizontal wipe takes 281 / 2 + 1 = 141 ticks, so 25 ms a tick gives 3525
    // ms. Widening before the multiplication keeps a large speed from overflowing int.
    s.transitionMs =
        static_cast<long long>(previewTransitionTicks(transType)) * std::max(1, speedMs);
    s.holdMs = std::max(0, displayMs);
    return s;
}

TBackgroundState backgroundState(const std::vector<TSlot>& slots, long long ms)
{
    TBackgroundState st;
    const int n = int(slots.size());
    if (n == 0)
        return st;
    long long period = 0;
    for (const TSlot& s : slots)
        period += s.transitionMs + s.holdMs;
    ms = std::max<long long>(0, ms);
    bool firstRound = ms < period;
    if (!firstRound && n == 1) {
        st.from = 0;
        st.to = 0;
        st.progress = 1;
        st.elapsedMs = ms;
        return st;
    }
    // The remainder needs a period above zero, which makeSlot's slots give, as their transitions
    // last at least 1 ms. With two slots of 1000 + 4000 ms, 10500 ms leaves t = 500: picture 0 is
    // half in, over picture 1 instead of black.
    long long t = firstRound ? ms : (ms - period) % period;
    for (int i = 0; i < n; ++i) {
        const TSlot& s = slots[size_t(i)];
        if (t < s.transitionMs + s.holdMs || i == n - 1) {
            st.to = i;
            st.from = i > 0 ? i - 1 : (firstRound ? -1 : n - 1);
            st.elapsedMs = t;
            st.progress = t >= s.transitionMs ? 1.0 : double(t) / double(s.transitionMs);
            return st;
        }
        t -= s.transitionMs + s.holdMs;
    }
    return st;
}

TSpan wipeSpan(int transType, int w, int h, double progress, int y)
{
    const double f = std::clamp(progress, 0.0, 1.0);
    auto clampX = [w](double x) { return int(std::clamp(std::floor(x), 0.0, double(w))); };
    const double p = f * double(w + h); // distance of a diagonal front from its corner
    switch (transType) {
    case kLeftToRight:
        return {0, clampX(f * w)};
    case kRightToLeft:
        return {clampX(w - f * w), w};
    case kTopToBottom:
        return y < std::floor(f * h) ? TSpan{0, w} : TSpan{};
    case kBottomToTop:
        return y >= h - std::floor(f * h) ? TSpan{0, w} : TSpan{};
    case kLeftTopToRightBottom: // x + y < p
        return {0, clampX(p - y)};
    case kRightBottomToLeftTop: // (w - x) + (h - y) <= p
        // With w = 4, h = 2 and progress 0.5, p is 3: row 0 is covered from column 3 and row 1
        // from column 2, so the lower row leads.
        return {clampX(double(w + h - y) - p), w};
    case kLeftBottomToRightTop: // x + (h - y) < p
        return {0, clampX(p - double(h - y))};
    case kRightTopToLeftBottom: // (w - x) + y <= p
        return {clampX(double(w + y) - p), w};
    case kFade:
        return {};
    default: // "Cut"
        return f >= 1.0 ? TSpan{0, w} : TSpan{};
    }
}

TPoint videoPosition(int pos, int screenW, int screenH, int videoW, int videoH)
{
    const int right = screenW - videoW;
    const int bottom = screenH - videoH;
    switch (pos) {
    case 1:
        return {0, 0};
    case 2:
        return {0, bottom};
    case 4:
        return {right, 0};
    case 5:
        return {right, bottom};
    default:
        // A video larger than the screen gives a negative offset and hangs over both edges: 800 on
        // 640 columns starts at -80.
        return {right / 2, bottom / 2};
    }
}

} // namespace tlm::scene
