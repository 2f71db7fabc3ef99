#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tlm {

// Reads a BMP bitmap for display; raises TError naming the file and the cause
// when it is missing, not a BMP, damaged or of a form that cannot be drawn.
// The pages show what it returns, and opening a design checks its pictures
// with it.
QImage readBmpPicture(const QString& path);
// The size readBmpPicture() would give, with the same checks and messages,
// from the headers: no pixel is decoded.
QSize readBmpPictureSize(const QString& path);
// Raises the error of a BMP at `path` that is valid but cannot be drawn.
[[noreturn]] void throwCannotDraw(const QString& path);

} // namespace tlm
