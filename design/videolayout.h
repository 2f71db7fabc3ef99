#pragma once

// The Video page's arithmetic, free of widgets: the preview panel stands for
// a 1024 x 768 screen, scaled down by whole factors.
namespace tlm {

constexpr int kVideoScreenWidth = 1024;
constexpr int kVideoScreenHeight = 768;

// Screen pixels per preview pixel along one axis; at least 1, so that a panel
// wider than the screen cannot divide by zero.
constexpr int videoPreviewScale(int screenExtent, int panelExtent)
{
    const int scale = panelExtent > 0 ? screenExtent / panelExtent : 1;
    return scale > 0 ? scale : 1;
}

// The top-left corner of a w x h preview in a pw x ph panel for position code
// `pos`: 1 top left, 2 bottom left, 3 centre, 4 top right, 5 bottom right.
// The left and top edges are 1; the right and bottom ones are flush. Any
// other code returns false and leaves left and top alone.
constexpr bool videoPreviewPosition(int pos, int pw, int ph, int w, int h, int& left, int& top)
{
    switch (pos) {
    case 1:
        left = 1;
        top = 1;
        return true;
    case 2:
        left = 1;
        top = ph - h;
        return true;
    case 3:
        left = pw / 2 - w / 2;
        top = ph / 2 - h / 2;
        return true;
    case 4:
        left = pw - w;
        top = 1;
        return true;
    case 5:
        left = pw - w;
        top = ph - h;
        return true;
    default:
        return false;
    }
}

} // namespace tlm
