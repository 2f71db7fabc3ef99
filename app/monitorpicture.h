#pragma once

#include <QWidget>

namespace tlm {

// The Information page's picture of a monitor: the picture only, neither a
// preview nor corner selection.
class TMonitorPicture : public QWidget {
    Q_OBJECT
public:
    explicit TMonitorPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tlm
