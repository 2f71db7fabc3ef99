#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace tlm {

// A combo box of the "simple" style: an edit field over a list that is
// always open. changed() fires only for what the user does (picking an entry, typing), never for a
// selection set from code.
class TSimpleComboBox : public QWidget {
    Q_OBJECT
public:
    explicit TSimpleComboBox(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QListWidget* list() const { return m_list; }

    QString text() const;
    void setText(const QString& text);

    // Removes every entry; the edit field keeps its text.
    void clear();
    void addItem(const QString& text);
    void removeItem(int row);
    int count() const;
    QString itemText(int row) const;

    // The selected entry, -1 when none is.
    int currentRow() const;
    // Selects `row` (-1: none) and shows its text in the edit field.
    void setCurrentRow(int row);

Q_SIGNALS:
    void changed();

private:
    QLineEdit* m_edit;
    QListWidget* m_list;
    bool m_fromCode = false;
};

} // namespace tlm
