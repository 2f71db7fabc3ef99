#pragma once

#include <QProxyStyle>

namespace tlm {

// The application's style, drawing as the desktop's does, except that the
// icons a window makes at once but seldom shows (the menu bar's and tool
// bars' extension buttons, shown only when their items do not fit) are read
// when first drawn or measured. Reading one through Qt loads every image
// format plugin, which costs the designer's start more than its menus.
class TDeferredStyleIcons final : public QProxyStyle {
public:
    // Draws as `base` does, taking it over.
    explicit TDeferredStyleIcons(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace tlm
