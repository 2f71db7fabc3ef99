#pragma once

#include <QImage>
#include <QString>

namespace tlm {

// Reads a BMP bitmap for display; raises TError naming the file and the cause
// when it is missing, not a BMP, damaged or of a form that cannot be drawn.
// The pages show what it returns, and opening a design checks its pictures
// with it.
QImage readBmpPicture(const QString& path);

} // namespace tlm
