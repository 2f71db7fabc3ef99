#pragma once

// The single-file screensaver: engine template at 0, pointer index at
// 540000, design block at 542000, payload entries back to back from 550000,
// zero bytes in every gap. Plain numbers, so that programs built without
// Qt (the Windows engine and setup) share them. Rooms are inclusive: a text of exactly its room's
// size still fits (it then ends where the next region begins).
namespace tlm::container {
inline constexpr long long kIndexOffset = 540000;
inline constexpr long long kDesignOffset = 542000;
inline constexpr long long kPayloadOffset = 550000;
inline constexpr long long kTemplateRoom = kIndexOffset;
inline constexpr long long kIndexRoom = kDesignOffset - kIndexOffset;
inline constexpr long long kDesignRoom = kPayloadOffset - kDesignOffset;
// Offsets are stored and read as 32-bit signed numbers.
inline constexpr long long kMaxSize = 2147483647;
} // namespace tlm::container
