#pragma once

#include <QtGlobal>

// A BMP's compression field, as its info header stores it.
namespace tlm::bmpcompression {

constexpr quint32 kRgb = 0;
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;
constexpr quint32 kBitFields = 3;

} // namespace tlm::bmpcompression
