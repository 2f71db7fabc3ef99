#pragma once

#include <cstddef>
#include <cstdint>

// Pictures drawn by their alpha, free of Qt: which ones are, and their
// pixels premultiplied. Pixels are 32-bit 0xAARRGGBB.
namespace tlm::scene {

// Whether the `w` x `h` pixels at `pixels` (rows `stride` pixels apart)
// are drawn by their alpha: some pixel is not opaque, and not all are
// clear. A picture clear everywhere carries no alpha worth drawing (an
// alpha byte left zero) and shows its colours as they are.
bool hasVisibleAlpha(const uint32_t* pixels, int w, int h, size_t stride);

// `argb` with each colour multiplied by its alpha, rounded to nearest.
inline uint32_t premultiplied(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t t = ((argb >> shift) & 0xffu) * a;
        out |= ((t + (t >> 8) + 0x80u) >> 8) << shift;
    }
    return out;
}

} // namespace tlm::scene
