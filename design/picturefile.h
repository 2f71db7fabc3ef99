#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace tlm {

// Reads a picture file for display: a BMP exactly as readBmpPicture() does,
// any other kind Qt reads (JPEG, PNG, WebP, GIF's first frame, TIFF, HEIC
// and AVIF where a plugin is installed) turned as its orientation says and
// in sRGB. Raises TError naming the file and the cause when it is missing,
// empty, damaged, too large or no picture at all. The pages show what it
// returns, and opening a design checks its pictures with it.
QImage readPictureFile(const QString& path);
// Whether readPictureFile() reads the picture, without keeping its pixels
// (and without Qt Gui for a BMP): raises its TError when it does not.
void checkPictureFile(const QString& path);

// The size readPictureFile() would give, checked with the same messages but
// without decoding every pixel: a JPEG or PNG by its headers and its end
// (a cut file is refused), a BMP by its headers and the length of its
// pixels, other kinds decoded small.
QSize readPictureSize(const QString& path);

// The file dialogs' filter for pictures, "Pictures (*.jpg *.jpeg ... *.bmp)"
// with its patterns, listing what readPictureFile() reads on this machine.
QString pictureFileFilter();
// The picture Open dialogs' filter: that one, then BMP pictures alone.
QString pictureOpenFilter();
// The suffixes of that filter, lower case without the dot.
QStringList pictureFileSuffixes();

} // namespace tlm
