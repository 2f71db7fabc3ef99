#pragma once

#include <cstdint>

// The little-endian numbers of the stored formats (BMP, WAV, AVI, ZIP and
// PE headers), read from bytes the caller knows are there. Plain C++, for
// the Windows programs and the setup's unzip library too.
namespace tlm::bytes {

inline uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint16_t le16(const char* p)
{
    return le16(reinterpret_cast<const unsigned char*>(p));
}

inline uint32_t le32(const char* p)
{
    return le32(reinterpret_cast<const unsigned char*>(p));
}

} // namespace tlm::bytes
