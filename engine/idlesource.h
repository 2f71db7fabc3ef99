#pragma once

#include <QObject>
#include <QString>

namespace tlm::engine {

// What tells the idle watcher that the session has gone idle: one kind for
// each way a session reports it. A source says nothing while an application
// inhibits idle, as far as the session reports inhibitors.
class TIdleSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts watching for `idleMs` without input. False, with the reason in
    // `why`, when this session offers no such watch.
    virtual bool start(qint64 idleMs, QString* why) = 0;
    // The screensaver shown for the last idle() has ended: watch again.
    virtual void rearm() {}

Q_SIGNALS:
    // The session has been idle for the time asked.
    void idle();
    // Input again after idle(), where the session tells.
    void active();
    // The source can no longer watch.
    void lost(const QString& why);
};

} // namespace tlm::engine
