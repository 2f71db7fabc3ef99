#pragma once

#include <QListWidget>

namespace tlm {

// A list whose userSelected() signal, like the component library's click
// event, fires only for a choice the user made (mouse or keyboard), never for
// a selection set from code.
class TListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);

Q_SIGNALS:
    void userSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tlm
