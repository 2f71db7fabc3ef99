#pragma once

#include "engine/idlesource.h"

#include <QDBusConnection>

class QDBusServiceWatcher;

namespace tlm::engine {

// GNOME, on X11 or Wayland: the compositor's idle monitor on the session
// bus (an idle watch, and a user-active watch once idle), and the session
// manager's inhibitors (an application holding the "idle" inhibit flag).
class TGnomeIdle : public TIdleSource {
    Q_OBJECT
public:
    explicit TGnomeIdle(QObject* parent = nullptr);

    bool start(qint64 idleMs, QString* why) override;

private Q_SLOTS:
    void watchFired(uint id);
    void inhibitorRemoved();

private:
    bool addWatches();
    bool inhibited() const;
    bool stillIdle() const;

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_monitorWatcher = nullptr;
    qint64 m_idleMs = 0;
    uint m_idleWatch = 0;
    uint m_activeWatch = 0;
    // Idle came while inhibited: the saver starts when the inhibitor goes.
    bool m_idleHeldBack = false;
};

} // namespace tlm::engine
