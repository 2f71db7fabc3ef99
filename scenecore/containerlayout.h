#pragma once

// The fixed places of the single-file screensaver and of the setup package,
// shared by their writers and readers on both systems (plain numbers, no Qt).
namespace tlm::layout {

// Screensaver: engine template at 0, pointer index, design block, payload.
inline constexpr long long kIndexOffset = 540000;
inline constexpr long long kDesignOffset = 542000;
inline constexpr long long kPayloadOffset = 550000;

// Setup package: setup program at 0, unzip library, zip archive to the end.
inline constexpr long long kSetupLibraryOffset = 350000;
inline constexpr long long kSetupArchiveOffset = 440000;

} // namespace tlm::layout
