#pragma once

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

} // namespace tlm::scene
