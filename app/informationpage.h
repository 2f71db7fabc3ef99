#pragma once

#include <QWidget>

namespace tlm {

// The Information page: the program's picture, its contact lines and the
// help and about buttons.
class TInformationPage : public QWidget {
    Q_OBJECT
public:
    explicit TInformationPage(QWidget* parent = nullptr);

Q_SIGNALS:
    void helpRequested();
    void aboutRequested();
};

} // namespace tlm
