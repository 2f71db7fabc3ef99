#pragma once

#include "formats/picturescale.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace tlm {

class TPicture;

// The three raster operations the previews draw with, as QPainter modes:
// SRCCOPY a plain copy, SRCAND dest AND source, SRCPAINT dest OR source.
enum class TCopyMode {
    SrcCopy = QPainter::CompositionMode_Source,
    SrcAnd = QPainter::RasterOp_SourceAndDestination,
    SrcPaint = QPainter::RasterOp_SourceOrDestination,
    Blend = QPainter::CompositionMode_SourceOver,
};

// A rectangle given by its edges, right and bottom exclusive.
inline QRect edgeRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// An off-screen drawing surface: an RGB32 image with a painter kept open on
// it, so that drawing a frame allocates nothing once the surface has its
// size. Any code with a TSurface (a preview control, the screensaver engine)
// draws the same way:
//
//   TSurface frame;
//   frame.setSize(1920, 1080);
//   frame.fillFromSwatch(swatch);                      // colour stretch
//   frame.copyRect(r, logo.bitmap(), s, TCopyMode::SrcAnd);
//
// image() is the live buffer: take image().copy() to keep a picture of it
// across later drawing (a plain QImage copy shares the buffer being drawn on).
class TSurface {
public:
    TSurface() = default;
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    // Reallocates only when the size changes; a new surface is black.
    // Sizes below 0 count as 0.
    void setSize(int width, int height);
    // Draws into `width` x `height` RGB32 pixels that belong to someone else
    // (a window's backing store) instead of an image of its own; they must
    // outlive the surface's use of them. setSize() makes it own one again.
    void wrap(uchar* bits, int width, int height, qsizetype bytesPerLine);
    bool wraps() const { return m_wrapped; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage& image() const { return m_image; }

    // Copies the w x h rectangle of `source` at sourcePos onto the rectangle
    // `target` (same size, 1:1) with `mode`. Parts that lie outside the
    // source image or outside this surface are skipped and leave this
    // surface as it was; an empty or negative rectangle copies nothing.
    void copyRect(const QRect& target, const QImage& source, QPoint sourcePos, TCopyMode mode);
    void copyRect(const QRect& target, const TSurface& source, QPoint sourcePos, TCopyMode mode)
    {
        copyRect(target, source.m_image, sourcePos, mode);
    }
    // Stretches the swatch's top-left 10 x 10 pixels over the whole surface.
    void fillFromSwatch(const QImage& swatch);

private:
    QImage m_image;
    QPainter m_painter;
    bool m_wrapped = false;
};

// The placed-picture drawing of a background surface: the colour stretch,
// then the picture's top-left width x height pixels, unscaled, at (left, top).
// Raises TError for a picture that is not a bitmap.
void drawPlacedPicture(TSurface& surface, const QImage& swatch, const TPicture& picture, int left,
                       int top, int width, int height);

// The scaled-picture drawing of a background surface: the colour stretch,
// then the whole picture smoothly scaled to fit or fill the surface and
// centred, as the screensaver engines draw it. Raises TError for a picture
// that is not a bitmap.
void drawScaledPicture(TSurface& surface, const QImage& swatch, const TPicture& picture,
                       TPictureScale scale);

// The first step of a frame: the whole background surface, or, when the
// background is hidden, the colour stretch.
void drawFrameBackground(TSurface& frame, bool bgVisible, const TSurface& background,
                         const QImage& swatch);

// The logo overlay at (x, y), width x height: with the mask, each pixel
// becomes (frame AND mask) OR logo; without it, a plain copy of the logo.
// An empty mask with maskEnable draws the logo as without a mask. Raises
// TError for a logo or mask (when used) that is not a bitmap.
void drawLogoOverlay(TSurface& frame, const TPicture& logo, const TPicture& mask, bool maskEnable,
                     int x, int y, int width, int height);

} // namespace tlm
