#include "scenecore/bitfields.h"

#include "formats/littleendian.h"

namespace tlm::scene {

TMaskField maskField(uint32_t mask)
{
    TMaskField f;
    f.mask = mask;
    if (!mask)
        return f;
    while (!(mask & 1)) {
        mask >>= 1;
        ++f.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++f.bits;
    }
    return f;
}

int component(uint32_t pixel, const TMaskField& field)
{
    if (!field.bits)
        return 0;
    const uint32_t v = (pixel & field.mask) >> field.shift;
    const uint32_t max = field.bits >= 32 ? 0xffffffffu : ((uint32_t(1) << field.bits) - 1);
    return int((uint64_t(v) * 255 + max / 2) / max);
}

TBitMasks storedBitMasks(const unsigned char* info, uint32_t headerSize)
{
    TBitMasks m;
    m.red = bytes::le32(info + 40);
    m.green = bytes::le32(info + 44);
    m.blue = bytes::le32(info + 48);
    m.alpha = headerSize >= 56 ? bytes::le32(info + 52) : 0;
    return m;
}

} // namespace tlm::scene
