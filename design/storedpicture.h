#pragma once

#include "design/bmpfile.h"
#include "formats/picturebaseline.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace tlm {

// A picture file's bytes, of any kind the program reads: BMP by our own
// reader, the rest (JPEG, PNG, WebP, GIF, TIFF, HEIC/AVIF where Qt has a
// plugin) through Qt's image readers, told apart by their first bytes.
// Loading reads the headers only; decode() makes the pixels, turned as the
// file's orientation says and in sRGB.
class TStoredPicture {
public:
    // False, with errorMessage() naming `source` (a path, or empty) and the
    // cause, when the bytes are no picture that can be read.
    bool loadFromData(const QByteArray& bytes, const QString& source = {});

    bool isValid() const { return m_valid; }
    QString errorMessage() const { return m_errorMessage; }
    pictures::PictureKind kind() const { return m_kind; }
    bool isBmp() const { return m_kind == pictures::PictureKind::Bmp; }
    // The BMP reader's view (a BMP only).
    const TBmpFile& bmp() const { return m_bmp; }
    const QByteArray& bytes() const { return m_bytes; }

    // The picture as shown, orientation applied.
    QSize size() const { return m_size; }
    // What an engine holds of it decoded: a BMP whole, any other kind at
    // most fitted into pictures::kHeldPictureLimit.
    QSize heldSize() const;

    // The pixels (ARGB32 when the picture has alpha, else RGB32), scaled
    // down to fit `bound` when it is given and smaller; decoders that can
    // (JPEG) decode at the smaller size straight away. A null image, with
    // errorMessage() set, when the pixels cannot be had.
    QImage decode(QSize bound = {}) const;
    // The pixels scaled to `size` (as shown, keeping its shape) and of that
    // only `part`, which the decoder alone holds when it can (an unturned
    // JPEG), so a picture of which a screen shows a corner takes no more.
    // A null `part`: all of it.
    QImage decodePart(QSize size, QRect part) const;

private:
    bool fail(const QString& cause) const;

    QByteArray m_bytes;
    QString m_source;
    pictures::PictureKind m_kind = pictures::PictureKind::Unknown;
    TBmpFile m_bmp;
    QSize m_size;
    QSize m_storedSize;        // before orientation
    bool m_turned = false;     // orientation swaps the sides
    bool m_reoriented = false; // orientation turns or mirrors it at all
    bool m_valid = false;
    mutable QString m_errorMessage;
};

// Converts a picture carrying a colour profile to sRGB, the engines'
// screen space; a picture without one is taken to be sRGB already.
QImage inSrgb(QImage image);

} // namespace tlm
