#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;

namespace tlm {

// `path` as it fits in `width` pixels: whole when it fits; else the file
// name whole and the folders cut in their middle ("/home/…/Pictures/
// IMG_20270101_123456.bmp"); only a name too long by itself is cut, in its
// middle.
QString elidePathKeepingName(const QString& path, const QFontMetrics& metrics, int width);

// A list's entries for paths: each as wide as the list, whatever its text
// (the list gets no sideways scroll bar), the text cut by
// elidePathKeepingName().
class TPathItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The text the entry shows in `option`'s rectangle.
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace tlm
