#include "preview/surface.h"

#include "preview/picture.h"
#include "scenecore/placement.h"
#include "scenecore/scaling.h"

#include <algorithm>

namespace tlm {

void TSurface::setSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!m_wrapped && !m_image.isNull() && m_image.width() == width && m_image.height() == height)
        return;
    if (m_painter.isActive())
        m_painter.end();
    m_wrapped = false;
    if (width == 0 || height == 0) {
        m_image = QImage();
        return;
    }
    m_image = QImage(width, height, QImage::Format_RGB32);
    m_image.fill(0xff000000u);
    m_painter.begin(&m_image);
}

void TSurface::wrap(uchar* bits, int width, int height, qsizetype bytesPerLine)
{
    if (m_wrapped && m_image.constBits() == bits && m_image.width() == width &&
        m_image.height() == height && m_image.bytesPerLine() == bytesPerLine)
        return;
    if (m_painter.isActive())
        m_painter.end();
    m_image = QImage(bits, width, height, bytesPerLine, QImage::Format_RGB32);
    m_wrapped = true;
    if (!m_image.isNull())
        m_painter.begin(&m_image);
}

void TSurface::copyRect(const QRect& target, const QImage& source, QPoint sourcePos, TCopyMode mode)
{
    if (!m_painter.isActive() || source.isNull() || target.width() <= 0 || target.height() <= 0)
        return;
    // Clip in source coordinates to the source image, then in target
    // coordinates to this surface; both ends keep the 1:1 correspondence.
    const QPoint shift = target.topLeft() - sourcePos;
    // Example: a 50 x 50 target at (-10, 0) with sourcePos (0, 0) has shift (-10, 0). If source
    // and surface are large enough, src is first (0, 0) 50 x 50, dst is cut to (0, 0) 40 x 50, and
    // src moves back to (10, 0) 40 x 50.
    QRect src = QRect(sourcePos, target.size()).intersected(source.rect());
    QRect dst = src.translated(shift).intersected(m_image.rect());
    if (dst.isEmpty())
        return;
    src = dst.translated(-shift);
    // The open painter keeps the mode of the previous draw, so each draw has to set its own.
    m_painter.setCompositionMode(static_cast<QPainter::CompositionMode>(mode));
    m_painter.drawImage(dst.topLeft(), source, src);
}

namespace {
constexpr int kSwatchPart = 10;

// True when the swatch's stretched part is one opaque RGB32 colour, as the
// layers fill it: then the stretch is a plain fill of that colour.
bool isOneColour(const QImage& swatch)
{
    if (swatch.format() != QImage::Format_RGB32 || swatch.width() < kSwatchPart ||
        swatch.height() < kSwatchPart)
        return false;
    const QRgb first = swatch.pixel(0, 0);
    for (int y = 0; y < kSwatchPart; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(swatch.constScanLine(y));
        if (!std::all_of(row, row + kSwatchPart, [first](QRgb p) { return p == first; }))
            return false;
    }
    return true;
}
} // namespace

void TSurface::fillFromSwatch(const QImage& swatch)
{
    if (!m_painter.isActive() || swatch.isNull())
        return;
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The scaled draw costs a lookup per pixel; a fill is a memory set.
    if (isOneColour(swatch))
        m_painter.fillRect(m_image.rect(), QColor::fromRgb(swatch.pixel(0, 0)));
    else
        m_painter.drawImage(m_image.rect(), swatch, QRect(0, 0, kSwatchPart, kSwatchPart));
}

void drawPlacedPicture(TSurface& surface, const QImage& swatch, const TPicture& picture, int left,
                       int top, int width, int height)
{
    surface.fillFromSwatch(swatch);
    // The swatch is already on the surface if drawable() raises here.
    const QImage& bitmap = picture.drawable();
    surface.copyRect(QRect(left, top, width, height), bitmap, QPoint(0, 0), TCopyMode::SrcCopy);
}

void drawScaledPicture(TSurface& surface, const QImage& swatch, const TPicture& picture,
                       TPictureScale scale)
{
    surface.fillFromSwatch(swatch);
    const QImage& bitmap = picture.drawable();
    const scene::TScaledRect r = scene::scaledPlacement(surface.width(), surface.height(),
                                                        bitmap.width(), bitmap.height(), scale);
    if (r.isEmpty())
        return;
    const auto edge = [](long long v, int side) { return int(std::clamp<long long>(v, 0, side)); };
    const QRect shown =
        edgeRect(edge(r.x, surface.width()), edge(r.y, surface.height()),
                 edge(r.x + r.w, surface.width()), edge(r.y + r.h, surface.height()));
    if (shown.isEmpty())
        return;
    // Scaled into a picture of the part shown, which then goes on in one copy.
    QImage scaled(shown.size(), QImage::Format_RGB32);
    const QImage source = bitmap.format() == QImage::Format_RGB32
                              ? bitmap
                              : bitmap.convertToFormat(QImage::Format_RGB32);
    if (scaled.isNull() || source.isNull())
        return;
    scene::drawSmoothScaled(reinterpret_cast<const uint32_t*>(source.constBits()), source.width(),
                            source.height(), size_t(source.bytesPerLine() / 4),
                            reinterpret_cast<uint32_t*>(scaled.bits()), scaled.width(),
                            scaled.height(), size_t(scaled.bytesPerLine() / 4), r.x - shown.x(),
                            r.y - shown.y(), r.w, r.h);
    surface.copyRect(shown, scaled, QPoint(0, 0), TCopyMode::SrcCopy);
}

void drawFrameBackground(TSurface& frame, bool bgVisible, const TSurface& background,
                         const QImage& swatch)
{
    if (bgVisible)
        frame.copyRect(QRect(0, 0, frame.width(), frame.height()), background, QPoint(0, 0),
                       TCopyMode::SrcCopy);
    else
        frame.fillFromSwatch(swatch);
}

void drawLogoOverlay(TSurface& frame, const TPicture& logo, const TPicture& mask, bool maskEnable,
                     int x, int y, int width, int height)
{
    const QRect target(x, y, width, height);
    const QImage& logoBitmap = logo.drawable();
    if (maskEnable && !mask.isEmpty()) {
        const QImage& maskBitmap = mask.drawable();
        frame.copyRect(target, maskBitmap, QPoint(0, 0), TCopyMode::SrcAnd);
        // A chosen mask decides what shows of the frame; a logo with alpha
        // shows there as drawn over black (its premultiplied pixels).
        frame.copyRect(target, logoBitmap, QPoint(0, 0), TCopyMode::SrcPaint);
    } else {
        // A logo with alpha is blended over what lies under it.
        frame.copyRect(target, logoBitmap, QPoint(0, 0),
                       logo.hasAlpha() ? TCopyMode::Blend : TCopyMode::SrcCopy);
    }
}

} // namespace tlm
