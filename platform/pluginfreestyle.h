#pragma once

#include <QProxyStyle>

namespace tlm {

// The application's style, drawing as the desktop's style does, but without
// loading Qt's image format plugins for its own pictures: Qt reads a PNG of
// its own by asking every plugin first, which costs the designer's start
// more than building its window. The menu bar's and tool bars' extension
// icons (shown only when their items do not fit) are read when first drawn
// or measured, and the group box frame's picture is read with the built-in
// PNG reader and handed to the style through the pixmap cache.
class TPluginFreeStyle final : public QProxyStyle {
public:
    // Draws as `base` does, taking it over.
    explicit TPluginFreeStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace tlm
