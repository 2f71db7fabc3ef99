#pragma once

#include <QImage>
#include <QString>

namespace tlm {

// Reads a BMP bitmap for display; raises TError naming the file and the cause
// when it is missing, not a BMP, damaged or of a form that cannot be drawn.
// The pages show what it returns, and opening a design checks its pictures
// with it.
QImage readBmpPicture(const QString& path);

// The size readBmpPicture() would give, checked by the same rules and with
// the same messages, from the headers and the length of the pixel data
// without decoding them.
QSize readBmpPictureSize(const QString& path);

} // namespace tlm
