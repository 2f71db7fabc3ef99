#pragma once

#include <string>

// The keys of a container's pointer index and the ones its design block
// adds to the design list, named once for the writer and both engines'
// readers. A numbered key is its stem followed by the number in decimal.
namespace tlm::container {

// Index: "KEY=OFFSET" (and a stream's "...Count=LENGTH").
inline constexpr const char kConfigBitmapKey[] = "ConfigBitmap";
inline constexpr const char kLogoKey[] = "ImagePointer";
inline constexpr const char kMaskKey[] = "MaskPointer";
inline constexpr const char kBackgroundStem[] = "BgPointer";
inline constexpr const char kVideoLengthKey[] = "VideoCount";
inline constexpr const char kVideoKey[] = "VideoPointer";
inline constexpr const char kTrackLengthStem[] = "AudioCount";
inline constexpr const char kTrackStem[] = "AudioPointer";

// Design block: a personalised build's "Wizard=true" and its five texts,
// "Text1" to "Text5".
inline constexpr const char kPersonalisedKey[] = "Wizard";
inline constexpr const char kTextStem[] = "Text";

inline std::string numberedKey(const char* stem, long long number)
{
    return stem + std::to_string(number);
}

} // namespace tlm::container
