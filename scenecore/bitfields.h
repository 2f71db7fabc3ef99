#pragma once

#include <cstdint>

// The bit fields of a 16- or 32-bit BMP: where each channel lies in a
// pixel and how its value scales to 0-255. Both engines read a BMP logo's
// alpha by them, so that they agree on which logos have alpha and on its
// every value.
namespace tlm::scene {

// One channel's field: its mask, and the lowest run of set bits in it.
struct TMaskField {
    int shift = 0;
    int bits = 0;
    uint32_t mask = 0;
};

TMaskField maskField(uint32_t mask);

// The channel's value in `pixel` scaled to 0-255 with rounding; 0 for an
// empty field. A mask whose bits are not one run can give more than 255.
int component(uint32_t pixel, const TMaskField& field);

// The red, green, blue and alpha masks of a BI_BITFIELDS DIB.
struct TBitMasks {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;
};

// The masks a BI_BITFIELDS DIB whose info header of `headerSize` bytes
// starts at `info` states: red, green and blue 40 bytes in (after the
// 40-byte header, inside the larger ones), alpha only in headers of 56
// bytes or more. `info` holds at least 52 bytes.
TBitMasks storedBitMasks(const unsigned char* info, uint32_t headerSize);

} // namespace tlm::scene
