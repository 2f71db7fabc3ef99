#include "editor/pathelision.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

namespace tlm {

QString elidePathKeepingName(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const QString folder = path.left(slash + 1);
    const int nameWidth = metrics.horizontalAdvance(name);
    const QString ellipsis = QStringLiteral("…");
    // Room for at least "…/" before the name, else the name alone is cut.
    if (slash < 0 || nameWidth + metrics.horizontalAdvance(ellipsis + QLatin1Char('/')) > width)
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    return metrics.elidedText(folder, Qt::ElideMiddle, width - nameWidth) + name;
}

QSize TPathItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    return {0, QStyledItemDelegate::sizeHint(option, index).height()};
}

QString TPathItemDelegate::shownText(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyleOptionViewItem copy = option;
    initStyleOption(&copy, index);
    return copy.text;
}

void TPathItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
    // The style's own text margins, so that the cut text is what it draws.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, option, option->widget) + 1;
    const int width = option->rect.width() - 2 * margin;
    option->text = elidePathKeepingName(option->text, option->fontMetrics, width);
}

} // namespace tlm
