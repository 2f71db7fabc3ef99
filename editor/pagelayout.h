#pragma once

// Placement arithmetic of the editor pages, free of widgets.
namespace tlm {

// Edge that centres an extent in a panel extent; both halves truncate toward
// zero, as the pages have always placed their pictures.
constexpr int centredEdge(int panelExtent, int extent)
{
    return panelExtent / 2 - extent / 2;
}

// The background preview shows pictures at half size, truncated.
constexpr int halfExtent(int extent)
{
    return extent / 2;
}

} // namespace tlm
