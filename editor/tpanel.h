#pragma once

#include <QColor>
#include <QLabel>

namespace tlm {

// A raised panel with a centred caption and a background colour of its own;
// pictures placed on it cover the caption.
class TPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPanel(const QString& caption, QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& colour);
    // The system's button-face colour, the panels' usual colour.
    static QColor buttonFace();
};

} // namespace tlm
