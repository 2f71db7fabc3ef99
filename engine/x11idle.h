#pragma once

#include "engine/idlesource.h"

#include <QTimer>

#include <memory>

namespace tlm::engine {

// Whether XScreenSaver runs on the X display of $DISPLAY: it then starts
// screensavers itself. False without a display.
bool xscreensaverRunning();

// An X11 session otherwise: the server's idle time (MIT-SCREEN-SAVER,
// libxcb-screensaver loaded when needed). The watcher sleeps until the
// moment the session could first be idle long enough and asks again, so it
// wakes at most once per idle period while someone works. A disabled server
// screen saver ("xset s off", as "xdg-screensaver suspend" does outside a
// desktop) counts as inhibited; players that reset the screen saver keep
// the idle time short themselves.
class TX11Idle : public TIdleSource {
    Q_OBJECT
public:
    explicit TX11Idle(QObject* parent = nullptr);
    ~TX11Idle() override;

    bool start(qint64 idleMs, QString* why) override;
    void rearm() override;

private:
    // `mayFireNow`: idle() right away when the session is idle already.
    void check(bool mayFireNow);

    struct Connection;
    std::unique_ptr<Connection> m_x;
    QTimer m_timer;
    qint64 m_idleMs = 0;
};

} // namespace tlm::engine
