#pragma once

#include <cstring>

// How a background picture is sized on the screen, and how a design list
// stores it: the line BgScale<i>=Fit or BgScale<i>=Fill (its key is in
// designkeys.h). A picture drawn as placed (at its own size, at its offset,
// or tiled) has no such line, so designs that do not scale their pictures
// keep their lists as they were.
// Plain C++, shared by the design list and both engines.
namespace tlm {

enum class TPictureScale {
    // At its own size at its offset, or tiled from there.
    AsPlaced,
    // Whole, as large as the screen allows keeping its proportions, centred;
    // the rest of the screen shows the background colour.
    Fit,
    // Covering the screen keeping its proportions, centred, the overhang cut.
    Fill
};

inline constexpr const char kBgScaleFit[] = "Fit";
inline constexpr const char kBgScaleFill[] = "Fill";

// The stored text of a scale; null for AsPlaced, which is not written.
inline const char* pictureScaleText(TPictureScale scale)
{
    switch (scale) {
    case TPictureScale::Fit:
        return kBgScaleFit;
    case TPictureScale::Fill:
        return kBgScaleFill;
    default:
        return nullptr;
    }
}

// The scale a stored text names, compared exactly as booleans are; a missing
// line or any other text is AsPlaced.
inline TPictureScale pictureScaleFromText(const char* text)
{
    if (text && std::strcmp(text, kBgScaleFit) == 0)
        return TPictureScale::Fit;
    if (text && std::strcmp(text, kBgScaleFill) == 0)
        return TPictureScale::Fill;
    return TPictureScale::AsPlaced;
}

} // namespace tlm
