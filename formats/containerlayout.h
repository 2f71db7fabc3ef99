#pragma once

#include <QtGlobal>

// The single-file screensaver: engine template at 0, pointer index at
// 540000, design block at 542000, payload entries back to back from 550000,
// zero bytes in every gap. Rooms are inclusive: a text of exactly its room's
// size still fits (it then ends where the next region begins).
namespace tlm::container {
inline constexpr qint64 kIndexOffset = 540000;
inline constexpr qint64 kDesignOffset = 542000;
inline constexpr qint64 kPayloadOffset = 550000;
inline constexpr qint64 kTemplateRoom = kIndexOffset;
inline constexpr qint64 kIndexRoom = kDesignOffset - kIndexOffset;
inline constexpr qint64 kDesignRoom = kPayloadOffset - kDesignOffset;
// Offsets are stored and read as 32-bit signed numbers.
inline constexpr qint64 kMaxSize = 2147483647;
} // namespace tlm::container
