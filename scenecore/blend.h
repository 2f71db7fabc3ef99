#pragma once

#include <cstdint>

// The fade's blend, shared by both engines so that they show the same bytes.
// Pixels are 32-bit 0xAARRGGBB.
namespace tlm::scene {

// Columns [x0, x1) of out = under + (in - under) x a / 256 channel by
// channel (a from 0 to 256; no `under`: black), every pixel opaque.
void blendRow(uint32_t* __restrict out, const uint32_t* __restrict in,
              const uint32_t* __restrict under, int x0, int x1, uint32_t a);

} // namespace tlm::scene
