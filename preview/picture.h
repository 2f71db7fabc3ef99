#pragma once

#include <QImage>
#include <QMetaType>
#include <QPicture>
#include <QSize>

namespace tlm {

// A picture as the preview controls hold it: empty, a bitmap, or a graphic
// that is not a bitmap (a vector picture). Only bitmaps can be drawn from;
// drawing from any other graphic raises "Can only modify an image if it
// contains a bitmap". Bitmaps are kept as QImage::Format_RGB32, converted
// once when the picture is made, so drawing never converts.
//
//   TPicture logo(QImage(":/sample.bmp"));   // or any QImage, implicitly
//   ImageFloatEffect->setLogo(logo);
// Whether a picture's alpha channel shows: some pixel not opaque, and not
// every pixel fully transparent (32-bit BMPs of many programs leave an unused
// alpha byte at zero).
bool hasVisibleAlpha(const QImage& image);

class TPicture {
public:
    TPicture() = default;
    // A null image gives an empty picture.
    TPicture(const QImage& bitmap); // NOLINT(google-explicit-constructor)
    static TPicture fromGraphic(const QPicture& graphic);

    bool isEmpty() const { return !m_isGraphic && m_bitmap.isNull(); }
    bool hasBitmap() const { return !m_isGraphic && !m_bitmap.isNull(); }
    bool isGraphic() const { return m_isGraphic; }
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }

    // Whether the bitmap is drawn through its alpha channel.
    bool hasAlpha() const { return m_bitmap.format() == QImage::Format_ARGB32_Premultiplied; }
    // The RGB32 bitmap, or premultiplied ARGB32 when its alpha shows (see
    // hasVisibleAlpha()); a null image for empty pictures and graphics.
    const QImage& bitmap() const { return m_bitmap; }
    // The bitmap to draw from (null when empty); raises TError when the
    // picture holds a graphic that is not a bitmap.
    const QImage& drawable() const;

    void clear() { *this = TPicture(); }

private:
    QImage m_bitmap;
    QPicture m_graphic;
    bool m_isGraphic = false;
};

// An invisible image holder: a picture, a size, a position and an auto-size
// flag. While auto-size is on, the size follows the picture (when the picture
// changes and when the flag is switched on) unless the picture is empty;
// otherwise the holder keeps the size last given to it.
class TPictureHolder {
public:
    static constexpr int kInitialSize = 105;

    const TPicture& picture() const { return m_picture; }
    TPicture& picture() { return m_picture; }
    void setPicture(const TPicture& picture);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    int width() const { return m_width; }
    int height() const { return m_height; }
    void setWidth(int w) { m_width = w; }
    void setHeight(int h) { m_height = h; }
    int left() const { return m_left; }
    int top() const { return m_top; }
    void setLeft(int x) { m_left = x; }
    void setTop(int y) { m_top = y; }

private:
    void followPicture();

    TPicture m_picture;
    bool m_autoSize = false;
    int m_width = kInitialSize;
    int m_height = kInitialSize;
    int m_left = 0;
    int m_top = 0;
};

} // namespace tlm

Q_DECLARE_METATYPE(tlm::TPicture)
