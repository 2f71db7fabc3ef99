#pragma once

#include <QListWidget>

namespace tlm {

// A list whose userSelected() signal fires only for a choice the user made
// (mouse or keyboard), never for a selection set from code, so that the
// pages' handlers run for the user's clicks alone.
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
