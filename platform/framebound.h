#pragma once

#include <QSize>

namespace tlm {

// The size a clip's frames are decoded at for a `wanted` size: that size, or
// a smaller one of its shape within 4096 pixels a side and 3840 x 2160 pixels
// in all. Sizes reach the players unchecked from design files, and a
// 40000 x 30000 rectangle must not mean frames of gigabytes; a larger
// rectangle is filled by stretching the frame as it is drawn. Empty for an
// empty or invalid size.
QSize boundedFrameSize(const QSize& wanted);

} // namespace tlm
