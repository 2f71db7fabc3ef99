#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace tlm {

// The editor's timer: it runs while Enabled and Interval > 0 (an interval of
// 0 keeps it from running); changing Interval or Enabled restarts the count,
// writing the same value does not. A tick never starts while the previous
// one is still running (a message box shown from a tick runs a nested event
// loop). Tick() runs the handler directly, for tests.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    void setInterval(int ms);
    int interval() const { return m_interval; }
    void setEnabled(bool enabled);
    bool enabled() const { return m_enabled; }
    bool running() const { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) { m_timer.setSingleShot(singleShot); }

    void setOnTimer(std::function<void()> onTimer) { m_onTimer = std::move(onTimer); }
    void Tick();

private:
    void update();

    QTimer m_timer;
    std::function<void()> m_onTimer;
    int m_interval = 1000;
    bool m_enabled = true;
    bool m_inTick = false;
};

} // namespace tlm
