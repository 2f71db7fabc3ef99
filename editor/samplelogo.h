#pragma once

#include <QImage>

namespace tlm {

// The 38 x 44 logo that the Effects page's previews move: a small framed
// emblem drawn here, so the previews need no file.
QImage sampleLogo();

} // namespace tlm
