#pragma once

#include "formats/picturescale.h"

// Where a background picture lies on a screen, free of Qt: both engines lay
// their pictures out from these numbers.
namespace tlm::scene {

// A picture's stored placement (the Background page's values).
struct TPictureSettings {
    int posX = 0;
    int posY = 0;
    bool tiled = false;
    bool moved = false; // "Moved" tiles: every other row (hv) or column shifted
    bool hv = false;
};

// How the repeating unit of a tiled layout is made from the picture: plain,
// or a brick pattern of two rows (or two columns), the second shifted by half
// a tile.
enum class TBrick { None, Rows, Columns };

struct TPlacement {
    // The picture's top-left corner: twice the stored offset (the editor
    // previews it at half size), which need not fit in an int.
    long long originX = 0;
    long long originY = 0;
    // Untiled: whether any of the picture lies on the screen.
    bool visible = false;
    bool tiled = false;
    TBrick brick = TBrick::None;
    // Tiled: the size of the repeating unit and where it starts on the
    // screen, the offset taken modulo the unit (0 <= phase < unit).
    int unitW = 0;
    int unitH = 0;
    int phaseX = 0;
    int phaseY = 0;
};

// The layout of a picW x picH picture on a screenW x screenH screen.
TPlacement placePicture(int screenW, int screenH, int picW, int picH, const TPictureSettings& s);

// The shift of the brick pattern's second row (Rows) or column (Columns).
inline int brickShift(int side)
{
    return side / 2;
}

// The picture's pixel shown at screen point (x, y) of a tiled layout.
struct TSource {
    int x = 0;
    int y = 0;
};
TSource tiledSource(const TPlacement& p, int picW, int picH, int x, int y);

// Where a scaled picture lies on the screen: its scaled size and its
// top-left corner, which is negative where a filled picture overhangs (a
// very thin picture filled can be far larger than an int).
struct TScaledRect {
    long long x = 0;
    long long y = 0;
    long long w = 0;
    long long h = 0;
    bool isEmpty() const { return w <= 0 || h <= 0; }
};

// The picW x picH picture scaled by `scale` on a screenW x screenH screen:
// Fit makes it as large as the screen holds, Fill as small as covers it,
// both keeping its proportions (the side that is not the screen's is
// rounded to the nearest pixel, at least 1) and centring it (the spare
// pixels halved, truncated toward zero). Empty for AsPlaced and for empty
// pictures or screens. Scaled pictures are not tiled, and their offset does
// not count.
TScaledRect scaledPlacement(int screenW, int screenH, int picW, int picH, TPictureScale scale);

} // namespace tlm::scene
