#include "scenecore/pacing.h"

#include <algorithm>
#include <cmath>

namespace tlm::scene {

long long frameDue(long long lastFrameMs, long long changeMs)
{
    if (changeMs < 0)
        return kNoChange;
    return std::max(changeMs, lastFrameMs + kFrameMs);
}

long long nextFadeStepMs(long long elapsed, long long length)
{
    auto levelAt = [length](long long t) {
        return t >= length ? kFadeSteps : fadeLevel(double(t) / double(length));
    };
    const int level = levelAt(elapsed);
    if (level >= kFadeSteps)
        return kNoChange;
    long long t = std::max<long long>(
        elapsed + 1, (long long)(std::ceil((level + 0.5) / double(kFadeSteps) * double(length))));
    while (t > elapsed + 1 && levelAt(t - 1) > level)
        --t;
    while (t < length && levelAt(t) <= level)
        ++t;
    return std::min(t, length);
}

long long nextBackgroundChangeMs(const std::vector<TSlot>& slots,
                                 const std::vector<int>& transTypes, const TBackgroundState& state,
                                 long long lastMs)
{
    if (state.to < 0 || size_t(state.to) >= slots.size() || transTypes.size() != slots.size())
        return kNoChange;
    const TSlot& slot = slots[size_t(state.to)];
    const long long begun = lastMs - state.elapsedMs;
    const int type = transTypes[size_t(state.to)];
    const long long fadeStep = type == kFade && state.progress < 1.0
                                   ? nextFadeStepMs(state.elapsedMs, slot.transitionMs)
                                   : kNoChange;
    if (state.progress >= 1.0 || (type == kFade && fadeStep < 0)) {
        // A single picture stays once its first round is over; otherwise
        // the next picture's transition begins after this one's display time.
        long long period = 0;
        for (const TSlot& s : slots)
            period += s.transitionMs + s.holdMs;
        if (slots.size() == 1 && lastMs >= period)
            return kNoChange;
        return begun + slot.transitionMs + slot.holdMs;
    }
    switch (type) {
    case kFade:
        return begun + fadeStep;
    case kLeftToRight:
    case kRightToLeft:
    case kTopToBottom:
    case kBottomToTop:
    case kLeftTopToRightBottom:
    case kRightBottomToLeftTop:
    case kLeftBottomToRightTop:
    case kRightTopToLeftBottom:
        // A wipe's front moves smoothly: every frame may show more of it.
        return lastMs + 1;
    default:
        // A cut shows the picture all at once when its one tick is over.
        return begun + slot.transitionMs;
    }
}

} // namespace tlm::scene
