/*
 * Paints a simple monitor from fractions of the widget's current size, so the picture follows any
 * resize without stored state.
 */
#include "app/monitorpicture.h"

#include <QLinearGradient>
#include <QPainter>

namespace tlm {

TMonitorPicture::TMonitorPicture(QWidget* parent)
    : QWidget(parent)
{
}

void TMonitorPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    // Cabinet, screen, neck and foot, scaled to the control.
    const QRectF cabinet(w * 0.04, h * 0.02, w * 0.92, h * 0.72);
    QLinearGradient body(cabinet.topLeft(), cabinet.bottomLeft());
    body.setColorAt(0, QColor(222, 218, 206));
    body.setColorAt(1, QColor(176, 172, 160));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(body);
    p.drawRoundedRect(cabinet, 8, 8);
    // The bottom inset is larger than the top one, leaving a strip for the green lamp: at a height
    // of 170 the screen ends 17 above the cabinet's edge and the lamp starts 11.9 above it.
    const QRectF screen = cabinet.adjusted(w * 0.08, h * 0.07, -w * 0.08, -h * 0.1);
    p.setBrush(QColor(0, 0, 0));
    p.drawRoundedRect(screen, 3, 3);
    p.setBrush(QColor(40, 160, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(cabinet.right() - w * 0.1, cabinet.bottom() - h * 0.07, 5, 5));
    p.setBrush(QColor(150, 146, 136));
    p.drawRect(QRectF(w * 0.42, cabinet.bottom(), w * 0.16, h * 0.1));
    // The gradient still runs over the cabinet's height; the foot lies below its end and so takes
    // the end colour throughout.
    p.setBrush(body);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRoundedRect(QRectF(w * 0.24, h * 0.84, w * 0.52, h * 0.1), 4, 4);
}

} // namespace tlm
