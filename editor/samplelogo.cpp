/*
 * Paints a framed emblem into an in-memory image and returns it, with later shapes covering
 * earlier ones.
 */
#include "editor/samplelogo.h"

#include <QPainter>
#include <QPainterPath>

namespace tlm {

QImage sampleLogo()
{
    QImage logo(38, 44, QImage::Format_RGB32);
    logo.fill(QColor(0, 0, 128));
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(255, 215, 0), 2));
    p.drawRect(1, 1, 35, 41);
    // A loom's shuttle: two crossed threads and a diamond.
    p.setPen(QPen(QColor(0, 200, 255), 2));
    p.drawLine(6, 8, 31, 35);
    p.drawLine(31, 8, 6, 35);
    QPainterPath diamond;
    diamond.moveTo(19, 12);
    diamond.lineTo(28, 22);
    diamond.lineTo(19, 32);
    diamond.lineTo(10, 22);
    diamond.closeSubpath();
    p.fillPath(diamond, QColor(255, 255, 255));
    // Painting ends before the return, because a painter would otherwise still be active on the
    // image while it is handed out.
    p.end();
    return logo;
}

} // namespace tlm
