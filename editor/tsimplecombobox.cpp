/*
 * Keeps an edit field and a list in step. Picking a row copies its text into the edit, and typing
 * selects the row with that text; both then emit changed(). Methods that alter the list from code
 * raise m_fromCode around the change, so that the row handler stays silent.
 */
#include "editor/tsimplecombobox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tlm {

TSimpleComboBox::TSimpleComboBox(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_list, 1);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusProxy(m_edit);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_fromCode)
            return;
        // setText() does not emit textEdited, so this does not start the typing handler below.
        if (row >= 0)
            m_edit->setText(m_list->item(row)->text());
        Q_EMIT changed();
    });
    // Typing selects the entry of that text, if there is one.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The first entry equal to the whole text wins, ignoring case: "abc" selects "ABC", while
        // "ab" selects nothing. The edit keeps what was typed.
        int match = -1;
        for (int i = 0; i < m_list->count() && match < 0; ++i) {
            if (m_list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
                match = i;
        }
        m_fromCode = true;
        m_list->setCurrentRow(match);
        if (match < 0)
            m_list->clearSelection();
        m_fromCode = false;
        Q_EMIT changed();
    });
}

QString TSimpleComboBox::text() const
{
    return m_edit->text();
}

void TSimpleComboBox::setText(const QString& text)
{
    m_edit->setText(text);
}

void TSimpleComboBox::clear()
{
    m_fromCode = true;
    m_list->clear();
    m_fromCode = false;
}

void TSimpleComboBox::addItem(const QString& text)
{
    m_fromCode = true;
    m_list->addItem(text);
    m_fromCode = false;
}

void TSimpleComboBox::removeItem(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    // Taken before the removal, since the list may move its current row when an item is taken out.
    const bool wasCurrent = row == m_list->currentRow();
    m_fromCode = true;
    // takeItem() hands the item's ownership to the caller, so it must be deleted here.
    delete m_list->takeItem(row);
    // Deleting the selected entry leaves none selected.
    if (wasCurrent) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        m_edit->clear();
    }
    m_fromCode = false;
}

int TSimpleComboBox::count() const
{
    return m_list->count();
}

QString TSimpleComboBox::itemText(int row) const
{
    // item() gives null for a row outside the list, which becomes an empty string.
    const QListWidgetItem* item = m_list->item(row);
    return item ? item->text() : QString();
}

int TSimpleComboBox::currentRow() const
{
    return m_list->currentRow();
}

void TSimpleComboBox::setCurrentRow(int row)
{
    // A row outside the list counts as -1, so it clears both the selection and the edit.
    if (row < -1 || row >= m_list->count())
        row = -1;
    m_fromCode = true;
    m_list->setCurrentRow(row);
    if (row < 0)
        m_list->clearSelection();
    m_fromCode = false;
    // The row handler was silenced above, so the edit has to be filled here.
    m_edit->setText(row >= 0 ? m_list->item(row)->text() : QString());
}

} // namespace tlm
