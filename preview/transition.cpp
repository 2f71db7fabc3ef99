/*
 * Wipes one surface into another by copying a thin strip, or a diagonal row of small blocks, per
 * tick. Earlier strips stay in the background, so the caller must keep that surface and both
 * progress values between ticks. transitionStep copies first, then advances, then tests for the
 * end.
 */
#include "preview/transition.h"

#include "preview/surface.h"

namespace tlm {

QRect transitionRect(int kind, int w, int h, int wipeX, int wipeY, int row)
{
    // Mirrors the progress for the wipes that start on the right: on 281 x 193 it runs down from
    // 474.
    const int e = w + h - wipeX;
    const int r = row;
    switch (kind) {
    case 1:
        return edgeRect(0, 0, w, h);
    case 2:
        return edgeRect(wipeX, 0, wipeX + 2, h);
    case 3:
        return edgeRect(w - wipeX - 2, 0, w - wipeX, h);
    case 4:
        return edgeRect(0, wipeY, w, wipeY + 2);
    case 5:
        return edgeRect(0, h - wipeY - 2, w, h - wipeY);
    case 6:
        // The blocks of one tick lie on the line x + y = wipeX, which moves right and down as
        // wipeX grows.
        return edgeRect(wipeX - r, r, wipeX - r + 2, r + 2);
    case 7:
        return edgeRect(e - r - 2, r, e - r, r + 2);
    case 8:
        return edgeRect(wipeX - r, h - r - 2, wipeX - r + 2, h - r);
    case 9:
        return edgeRect(e - r - 2, h - r - 2, e - r, h - r);
    default:
        return QRect();
    }
}

bool transitionEnds(int kind, int w, int h, int wipeX, int wipeY)
{
    switch (kind) {
    case 1:
        return true;
    case 2:
    case 3:
        // With w = 10 the sixth tick raises wipeX from 10 to 12 and ends the wipe, though its
        // strip lies outside.
        return wipeX > w;
    case 4:
    case 5:
        return wipeY > h;
    case 6:
    case 7:
    case 8:
    case 9:
        return wipeX > w + h;
    default:
        return false;
    }
}

long long transitionTickCount(int kind, int w, int h)
{
    long long limit = 0;
    switch (kind) {
    case 1:
        return 1;
    case 2:
    case 3:
        limit = w;
        break;
    case 4:
    case 5:
        limit = h;
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        // Widened before adding, so the sum cannot overflow an int.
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
        // Many blocks fall outside the area, and copyRect clips them.
        for (int r = 0; r <= h; r += kWipeStep) {
            const QRect block = transitionRect(kind, w, h, wipeX, wipeY, r);
            background.copyRect(block, next, block.topLeft(), TCopyMode::SrcCopy);
        }
    } else {
        const QRect strip = transitionRect(kind, w, h, wipeX, wipeY);
        background.copyRect(strip, next, strip.topLeft(), TCopyMode::SrcCopy);
    }
    if (kind == 2 || kind == 3 || isDiagonalKind(kind))
        wipeX += kWipeStep;
    else if (kind == 4 || kind == 5)
        wipeY += kWipeStep;
    return transitionEnds(kind, w, h, wipeX, wipeY);
}

} // namespace tlm
