/*
 * Draws one list of coloured shapes in two forms, as SVG text and as a raster image. shapes() is
 * the single source of geometry and colour; both output functions walk its list in order, so later
 * shapes cover earlier ones in either form. Moving or recolouring a shape is done there alone, but
 * a new kind of fill or outline has to be added to both output functions.
 */
#include "desktop/tessaloomicon.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QRectF>
#include <QVector>

namespace tlm {

namespace {

// The icon is designed on a 256 x 256 canvas.
constexpr qreal kCanvas = 256;

// Coordinates are in canvas units. Whether fill2 is valid decides between gradient and solid fill,
// and diagonal has no effect on a solid one.
struct Shape {
    QRectF rect;
    qreal radius;  // corner radius; 0 for a plain rectangle
    QColor fill;   // solid fill, or the gradient's first colour
    QColor fill2;  // invalid for a solid fill; else the gradient runs to it
    bool diagonal; // gradient from top left to bottom right, else top to bottom
};

// The order of the list is the stacking order, back to front.
QVector<Shape> shapes()
{
    const QColor frame(0x2b, 0x31, 0x3d);
    const QColor warp(0xf2, 0xc1, 0x4e);
    const QColor weft(0x4e, 0xcd, 0xc4);
    QVector<Shape> s;
    // Cabinet and screen.
    s.append({{12, 24, 232, 176}, 20, frame, QColor(0x44, 0x4c, 0x5c), false});
    // The screen covers x 28 to 228 and y 40 to 184. The threads below use the same start and
    // length, so they run exactly from edge to edge.
    s.append({{28, 40, 200, 144}, 6, QColor(0x1d, 0x2b, 0x85), QColor(0x7b, 0x2c, 0xa3), true});
    // Weft threads across, then warp threads down, over them.
    const qreal wefts[] = {60, 100, 140};
    // Warps are 16 wide and wefts 18 high, and the patches that bring a weft back on top are 16 x
    // 18 to match: row 0, column 1 gives one at (98, 60). A change of thread thickness must reach
    // the patches too.
    const qreal warps[] = {54, 98, 142, 186};
    for (qreal y : wefts)
        s.append({{28, y, 200, 18}, 0, weft, {}, false});
    for (qreal x : warps)
        s.append({{x, 40, 16, 144}, 0, warp, {}, false});
    // Where the weft lies on top: every other crossing, shifted row by row.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            if ((row + col) % 2 == 1)
                s.append({{warps[col], wefts[row], 16, 18}, 0, weft, {}, false});
    // Neck and foot.
    s.append({{108, 200, 40, 20}, 0, frame, {}, false});
    // The foot starts at 218 while the neck ends at 220; the overlap keeps a gap from showing
    // between them.
    s.append({{64, 218, 128, 18}, 9, frame, QColor(0x44, 0x4c, 0x5c), false});
    return s;
}

QString svgColour(const QColor& c)
{
    // HexRgb leaves out the alpha channel, so the shapes' colours must be opaque for both forms to
    // agree.
    return c.name(QColor::HexRgb);
}

QString number(qreal v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

QByteArray tessaloomIconSvg()
{
    QString defs;
    QString body;
    int gradients = 0;
    for (const Shape& shape : shapes()) {
        QString fill = svgColour(shape.fill);
        if (shape.fill2.isValid()) {
            // Counting up before use gives g1, g2 and so on, one definition for each gradient
            // shape, so no id repeats within the document.
            const QString id = QStringLiteral("g%1").arg(++gradients);
            defs += QStringLiteral("    <linearGradient id=\"%1\" x1=\"0\" y1=\"0\" x2=\"%2\" "
                                   "y2=\"1\">\n"
                                   "      <stop offset=\"0\" stop-color=\"%3\"/>\n"
                                   "      <stop offset=\"1\" stop-color=\"%4\"/>\n"
                                   "    </linearGradient>\n")
                        .arg(id, shape.diagonal ? QStringLiteral("1") : QStringLiteral("0"),
                             svgColour(shape.fill), svgColour(shape.fill2));
            fill = QStringLiteral("url(#%1)").arg(id);
        }
        body += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
                    .arg(number(shape.rect.x()), number(shape.rect.y()), number(shape.rect.width()),
                         number(shape.rect.height()));
        // SVG takes a missing ry from rx, which matches the two equal radii given to
        // drawRoundedRect below.
        if (shape.radius > 0)
            body += QStringLiteral(" rx=\"%1\"").arg(number(shape.radius));
        body += QStringLiteral(" fill=\"%1\"/>\n").arg(fill);
    }
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                 "height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                                 "  <title>Tessaloom</title>\n")
                      .arg(number(kCanvas));
    if (!defs.isEmpty())
        svg += QStringLiteral("  <defs>\n") + defs + QStringLiteral("  </defs>\n");
    svg += body + QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QImage tessaloomIconImage(int size)
{
    // The size must be positive, since an empty image cannot be painted on. A new QImage holds
    // undefined pixels, hence the fill: what no shape covers stays transparent.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // kCanvas is a qreal, so this is no integer division: size 64 gives 0.25, and the cabinet's
    // left edge at 12 lands on pixel 3.
    p.scale(size / kCanvas, size / kCanvas);
    // The default pen would outline each shape, which the SVG does not do.
    p.setPen(Qt::NoPen);
    for (const Shape& shape : shapes()) {
        if (shape.fill2.isValid()) {
            // Object-bounding-box gradients, as in the SVG.
            QLinearGradient g(shape.rect.topLeft(),
                              shape.diagonal ? shape.rect.bottomRight() : shape.rect.bottomLeft());
            g.setColorAt(0, shape.fill);
            g.setColorAt(1, shape.fill2);
            p.setBrush(g);
        } else {
            p.setBrush(shape.fill);
        }
        if (shape.radius > 0)
            p.drawRoundedRect(shape.rect, shape.radius, shape.radius);
        else
            p.drawRect(shape.rect);
    }
    // The return value is made before the painter's destructor runs, so painting has to end here.
    p.end();
    return image;
}

} // namespace tlm
