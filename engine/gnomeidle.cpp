#include "engine/gnomeidle.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

namespace tlm::engine {

namespace {

const QString kMonitorService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kMonitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kMonitorInterface = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kSessionService = QStringLiteral("org.gnome.SessionManager");
const QString kSessionPath = QStringLiteral("/org/gnome/SessionManager");
const QString kSessionInterface = QStringLiteral("org.gnome.SessionManager");
// The session manager's inhibit flag for "do not go idle".
constexpr uint kInhibitIdle = 8;
// A monitor that does not answer within this is treated as absent.
constexpr int kCallTimeoutMs = 5000;

QDBusMessage monitorCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kMonitorService, kMonitorPath, kMonitorInterface, method);
}

} // namespace

TGnomeIdle::TGnomeIdle(QObject* parent)
    : TIdleSource(parent)
    , m_bus(QDBusConnection::sessionBus())
{
}

bool TGnomeIdle::start(qint64 idleMs, QString* why)
{
    m_idleMs = idleMs;
    if (!m_bus.isConnected()) {
        *why = QStringLiteral("no session bus");
        return false;
    }
    if (!m_bus.interface()->isServiceRegistered(kMonitorService)) {
        *why = QStringLiteral("no GNOME idle monitor on the session bus");
        return false;
    }
    m_bus.connect(kMonitorService, kMonitorPath, kMonitorInterface, QStringLiteral("WatchFired"),
                  this, SLOT(watchFired(uint)));
    m_bus.connect(kSessionService, kSessionPath, kSessionInterface,
                  QStringLiteral("InhibitorRemoved"), this, SLOT(inhibitorRemoved()));
    if (!addWatches()) {
        *why = QStringLiteral("the GNOME idle monitor refuses an idle watch");
        return false;
    }
    // A restarted compositor forgets the watches: add them again.
    m_monitorWatcher = new QDBusServiceWatcher(kMonitorService, m_bus,
                                               QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_monitorWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        m_activeWatch = 0;
        if (!addWatches())
            Q_EMIT lost(QStringLiteral("the GNOME idle monitor refuses an idle watch"));
    });
    return true;
}

bool TGnomeIdle::addWatches()
{
    QDBusMessage call = monitorCall(QStringLiteral("AddIdleWatch"));
    call << quint64(m_idleMs);
    const QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid())
        return false;
    m_idleWatch = reply.value();
    return true;
}

void TGnomeIdle::watchFired(uint id)
{
    if (id == 0)
        return;
    if (id == m_activeWatch) {
        m_activeWatch = 0;
        m_idleHeldBack = false;
        Q_EMIT active();
        return;
    }
    if (id != m_idleWatch)
        return;
    // One-shot: it tells when this idle ends.
    const QDBusReply<uint> active =
        m_bus.call(monitorCall(QStringLiteral("AddUserActiveWatch")), QDBus::Block, kCallTimeoutMs);
    m_activeWatch = active.isValid() ? active.value() : 0;
    if (inhibited()) {
        m_idleHeldBack = true;
        return;
    }
    Q_EMIT idle();
}

void TGnomeIdle::inhibitorRemoved()
{
    if (!m_idleHeldBack || inhibited() || !stillIdle())
        return;
    m_idleHeldBack = false;
    Q_EMIT idle();
}

bool TGnomeIdle::inhibited() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kSessionService, kSessionPath, kSessionInterface, QStringLiteral("IsInhibited"));
    call << kInhibitIdle;
    // Without a session manager (a bare compositor) nothing is inhibited.
    const QDBusReply<bool> reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.isValid() && reply.value();
}

bool TGnomeIdle::stillIdle() const
{
    const QDBusReply<quint64> reply =
        m_bus.call(monitorCall(QStringLiteral("GetIdletime")), QDBus::Block, kCallTimeoutMs);
    return reply.isValid() && qint64(reply.value()) >= m_idleMs;
}

} // namespace tlm::engine
