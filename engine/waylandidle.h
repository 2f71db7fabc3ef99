#pragma once

#include "engine/idlesource.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace tlm::engine {

// Wayland compositors with ext-idle-notify-v1 (KDE Plasma, sway, Hyprland):
// an idle notification for the seat, through libwayland-client loaded when
// needed, so that a machine without it still runs the screensaver. The
// compositor leaves out the idle while an application inhibits it.
class TWaylandIdle : public TIdleSource {
    Q_OBJECT
public:
    explicit TWaylandIdle(QObject* parent = nullptr);
    ~TWaylandIdle() override;

    bool start(qint64 idleMs, QString* why) override;

    // The protocol as these tables speak it, one line per message:
    // "interface since request|event name signature", `since` the
    // interface version that added the message.
    static QStringList protocolMessages();
    // The newest version of each interface the tables know.
    static QHash<QString, int> protocolVersions();

private:
    void readEvents();

    struct Client;
    std::unique_ptr<Client> m_client;
};

} // namespace tlm::engine
