#include "scenecore/placement.h"

namespace tlm::scene {

namespace {

// The offset counts only modulo the period of a repeating pattern.
int phase(long long offset, int period)
{
    // The remainder keeps the sign of the offset, so -30 with period 100 becomes 70 only after
    // adding the period.
    return int((offset % period + period) % period);
}

int wrap(int v, int period)
{
    const int r = v % period;
    return r < 0 ? r + period : r;
}

// a x b / c rounded to the nearest integer (halves up), at least 1.
long long scaledSide(long long a, long long b, long long c)
{
    const long long v = (2 * a * b + c) / (2 * c);
    return v < 1 ? 1 : v;
}

} // namespace

TScaledRect scaledPlacement(int screenW, int screenH, int picW, int picH, TPictureScale scale)
{
    TScaledRect r;
    if (scale == TPictureScale::AsPlaced || screenW <= 0 || screenH <= 0 || picW <= 0 || picH <= 0)
        return r;
    // The picture is relatively taller than the screen when W x h > H x w.
    const long long W = screenW;
    const long long H = screenH;
    const bool taller = W * picH > H * picW;
    const bool fullWidth = scale == TPictureScale::Fit ? !taller : taller;
    if (W * picH == H * picW) {
        r.w = W;
        r.h = H;
    } else if (fullWidth) {
        r.w = W;
        r.h = scaledSide(picH, W, picW);
    } else {
        r.h = H;
        r.w = scaledSide(picW, H, picH);
    }
    r.x = (W - r.w) / 2;
    r.y = (H - r.h) / 2;
    return r;
}

TPlacement placePicture(int screenW, int screenH, int picW, int picH, const TPictureSettings& s)
{
    TPlacement p;
    p.originX = 2 * static_cast<long long>(s.posX);
    p.originY = 2 * static_cast<long long>(s.posY);
    p.tiled = s.tiled && picW > 0 && picH > 0;
    if (!p.tiled) {
        p.visible = picW > 0 && picH > 0 && p.originX < screenW && p.originY < screenH &&
                    p.originX + picW > 0 && p.originY + picH > 0;
        return p;
    }
    // hv has no effect unless moved is set.
    p.brick = s.moved ? (s.hv ? TBrick::Rows : TBrick::Columns) : TBrick::None;
    p.unitW = p.brick == TBrick::Columns ? 2 * picW : picW;
    p.unitH = p.brick == TBrick::Rows ? 2 * picH : picH;
    p.phaseX = phase(p.originX, p.unitW);
    p.phaseY = phase(p.originY, p.unitH);
    return p;
}

TSource tiledSource(const TPlacement& p, int picW, int picH, int x, int y)
{
    const int ux = wrap(x - p.phaseX, p.unitW);
    const int uy = wrap(y - p.phaseY, p.unitH);
    switch (p.brick) {
    case TBrick::Rows:
        // The second row: copies at shift and shift - width.
        if (uy >= picH)
            return {wrap(ux - brickShift(picW), picW), uy - picH};
        return {ux, uy};
    case TBrick::Columns:
        // With picH 100 the shift is 50, so uy 10 in the second column shows picture row 60.
        if (ux >= picW)
            return {ux - picW, wrap(uy - brickShift(picH), picH)};
        return {ux, uy};
    default:
        return {ux, uy};
    }
}

} // namespace tlm::scene
