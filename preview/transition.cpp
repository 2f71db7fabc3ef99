#include "preview/transition.h"

#include "preview/surface.h"

namespace tlm {

QRect transitionRect(int kind, int w, int h, int wipeX, int wipeY, int row)
{
    const int e = w + h - wipeX;
    const int r = row;
    switch (kind) {
    case scene::kCut:
        return edgeRect(0, 0, w, h);
    case scene::kLeftToRight:
        return edgeRect(wipeX, 0, wipeX + 2, h);
    case scene::kRightToLeft:
        return edgeRect(w - wipeX - 2, 0, w - wipeX, h);
    case scene::kTopToBottom:
        return edgeRect(0, wipeY, w, wipeY + 2);
    case scene::kBottomToTop:
        return edgeRect(0, h - wipeY - 2, w, h - wipeY);
    case scene::kLeftTopToRightBottom:
        return edgeRect(wipeX - r, r, wipeX - r + 2, r + 2);
    case scene::kRightBottomToLeftTop:
        return edgeRect(e - r - 2, r, e - r, r + 2);
    case scene::kLeftBottomToRightTop:
        return edgeRect(wipeX - r, h - r - 2, wipeX - r + 2, h - r);
    case scene::kRightTopToLeftBottom:
        return edgeRect(e - r - 2, h - r - 2, e - r, h - r);
    default:
        return QRect();
    }
}

bool transitionEnds(int kind, int w, int h, int wipeX, int wipeY)
{
    switch (kind) {
    case scene::kCut:
        return true;
    case scene::kLeftToRight:
    case scene::kRightToLeft:
        return wipeX > w;
    case scene::kTopToBottom:
    case scene::kBottomToTop:
        return wipeY > h;
    case scene::kLeftTopToRightBottom:
    case scene::kRightBottomToLeftTop:
    case scene::kLeftBottomToRightTop:
    case scene::kRightTopToLeftBottom:
        return wipeX > w + h;
    default:
        return false;
    }
}

long long transitionTickCount(int kind, int w, int h)
{
    long long limit = 0;
    switch (kind) {
    case scene::kCut:
        return 1;
    case scene::kLeftToRight:
    case scene::kRightToLeft:
        limit = w;
        break;
    case scene::kTopToBottom:
    case scene::kBottomToTop:
        limit = h;
        break;
    case scene::kLeftTopToRightBottom:
    case scene::kRightBottomToLeftTop:
    case scene::kLeftBottomToRightTop:
    case scene::kRightTopToLeftBottom:
        limit = static_cast<long long>(w) + h;
        break;
    default:
        return -1;
    }
    // The progress after k ticks is 2k; the end tick is the first with 2k > limit.
    return limit < 0 ? 1 : limit / kWipeStep + 1;
}

bool transitionStep(int kind, int w, int h, int& wipeX, int& wipeY, TSurface& background,
                    const TSurface& next)
{
    if (!isWipeKind(kind))
        return false;
    if (isDiagonalKind(kind)) {
        for (int r = 0; r <= h; r += kWipeStep) {
            const QRect block = transitionRect(kind, w, h, wipeX, wipeY, r);
            background.copyRect(block, next, block.topLeft(), TCopyMode::SrcCopy);
        }
    } else {
        const QRect strip = transitionRect(kind, w, h, wipeX, wipeY);
        background.copyRect(strip, next, strip.topLeft(), TCopyMode::SrcCopy);
    }
    if (kind == scene::kLeftToRight || kind == scene::kRightToLeft || isDiagonalKind(kind))
        wipeX += kWipeStep;
    else if (kind == scene::kTopToBottom || kind == scene::kBottomToTop)
        wipeY += kWipeStep;
    return transitionEnds(kind, w, h, wipeX, wipeY);
}

} // namespace tlm
