/*
 * A label that keeps its background colour in its own palette, under the Window role.
 */
#include "editor/tpanel.h"

#include <QApplication>
#include <QPalette>

namespace tlm {

TPanel::TPanel(const QString& caption, QWidget* parent)
    : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // A label does not fill its background by default; without this the colour would not be
    // painted.
    setAutoFillBackground(true);
    setColor(buttonFace());
}

QColor TPanel::color() const
{
    return palette().color(QPalette::Window);
}

void TPanel::setColor(const QColor& colour)
{
    // Changing a copy keeps the palette's other roles as they were.
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

QColor TPanel::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

} // namespace tlm
