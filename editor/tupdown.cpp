#include "editor/tupdown.h"

#include "platform/errorreport.h"

#include <QToolButton>

#include <algorithm>
#include <cstdint>

namespace tlm {

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    connect(m_up, &QToolButton::clicked, this, [this] { click(Button::Up); });
    connect(m_down, &QToolButton::clicked, this, [this] { click(Button::Down); });
}

void TUpDown::setRange(int min, int max)
{
    m_min = min;
    // A maximum below the minimum is raised to it: (5, 3) becomes 5 to 5. The clamps need min not
    // above max.
    m_max = std::max(min, max);
    setPosition(m_position);
}

void TUpDown::setPosition(int value)
{
    // With a range of 0 to 700, 70000 first wraps to 4464 and is then held at 700.
    m_position = std::clamp<int>(int16_t(value), m_min, m_max);
}

void TUpDown::click(Button button)
{
    const long long next =
        (long long)m_position + (button == Button::Up ? m_increment : -m_increment);
    m_position = int(std::clamp<long long>(next, m_min, m_max));
    runHandler([this, button] { Q_EMIT clicked(button); });
}

void TUpDown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The lower button takes the odd pixel: a height of 23 gives 11 and 12.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

} // namespace tlm
