#pragma once

#include <QWidget>

class QToolButton;

namespace tlm {

// A pair of arrow buttons that steps a 16-bit position within a range. A
// click on an arrow moves the position by Increment (held at the range's
// ends) and then runs the click handler; setting the position from code runs
// nothing. It has no text of its own: a page shows the value in an edit.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    enum class Button { Up, Down };
    Q_ENUM(Button)

    explicit TUpDown(QWidget* parent = nullptr);

    void setRange(int min, int max);
    int min() const { return m_min; }
    int max() const { return m_max; }
    void setIncrement(int step) { m_increment = step; }
    int increment() const { return m_increment; }
    // Truncated to 16 bits, then held within the range.
    void setPosition(int value);
    int position() const { return m_position; }

    // What a click on an arrow does (also for tests): moves the position,
    // then emits clicked() inside the standard error report.
    void click(Button button);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

Q_SIGNALS:
    // An arrow was clicked; the position has already moved.
    void clicked(TUpDown::Button button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min = 0;
    int m_max = 100;
    int m_increment = 1;
    int m_position = 0;
};

} // namespace tlm
