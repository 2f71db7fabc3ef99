/*
 * Turns mouse clicks and key presses that move the current row into one signal.
 */
#include "editor/tlistbox.h"

#include <QKeyEvent>

namespace tlm {

TListBox::TListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, [this] { Q_EMIT userSelected(); });
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    const int before = currentRow();
    // The base class moves the row, so it is compared before and after.
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0)
        Q_EMIT userSelected();
}

} // namespace tlm
