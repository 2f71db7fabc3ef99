#pragma once

#include <QImage>
#include <QSize>

namespace tlm::engine {

// `picture` stretched to `size` by the screen core's nearest-neighbour rule,
// the one the Windows engine stretches with, as 32-bit pixels (ARGB32 when
// the picture has alpha, else RGB32). Null when it cannot be allocated.
QImage stretched(const QImage& picture, QSize size);

} // namespace tlm::engine
