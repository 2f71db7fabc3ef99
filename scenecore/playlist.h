#pragma once

// The playlist's timing, one rule for both engines.
namespace tlm::scene {

// The longest pause after a track: a day. A longer one (a hand-made
// design list) is cut to it rather than overflowing a timer.
inline constexpr long long kMaxTrackPauseMs = 24ll * 3600 * 1000;

// The pause after a track given `seconds` in the design: 0 for a negative
// number, at most kMaxTrackPauseMs.
long long trackPauseMs(long long seconds);

} // namespace tlm::scene
