#include "engine/waylandidle.h"

#include <QSocketNotifier>

#if defined(TESSALOOM_IDLE_WAYLAND)
#include <wayland-client-core.h>
#endif

#include <algorithm>

#include <dlfcn.h>

namespace tlm::engine {

#if defined(TESSALOOM_IDLE_WAYLAND)
namespace {

// The two interfaces of ext-idle-notify-v1 up to version 2, written out by
// hand: code that wayland-scanner writes links libwayland-client, which is
// loaded here only when it is there. wl_seat's table comes from the library
// at run time. A signature's leading number is the version that added it.
const wl_interface* idleTypes[] = {nullptr, nullptr, nullptr};

const wl_message notifierRequests[] = {
    {"destroy", "", nullptr},
    {"get_idle_notification", "nuo", idleTypes},
    {"get_input_idle_notification", "2nuo", idleTypes},
};
const wl_interface notifierInterface = {"ext_idle_notifier_v1", 2, 3, notifierRequests, 0, nullptr};

const wl_message notificationRequests[] = {{"destroy", "", nullptr}};
const wl_message notificationEvents[] = {{"idled", "", nullptr}, {"resumed", "", nullptr}};
const wl_interface notificationInterface = {"ext_idle_notification_v1", 2, 1,
                                            notificationRequests,       2, notificationEvents};

// Opcodes.
constexpr uint32_t kDisplayGetRegistry = 1;
constexpr uint32_t kRegistryBind = 0;
constexpr uint32_t kNotifierGetIdleNotification = 1;

struct RegistryListener {
    void (*global)(void* data, wl_proxy* registry, uint32_t name, const char* interface,
                   uint32_t version);
    void (*globalRemove)(void* data, wl_proxy* registry, uint32_t name);
};

struct NotificationListener {
    void (*idled)(void* data, wl_proxy* notification);
    void (*resumed)(void* data, wl_proxy* notification);
};

} // namespace

struct TWaylandIdle::Client {
    void* library = nullptr;
    wl_display* display = nullptr;
    wl_proxy* registry = nullptr;
    wl_proxy* seat = nullptr;
    wl_proxy* notifier = nullptr;
    wl_proxy* notification = nullptr;
    uint32_t seatName = 0;
    uint32_t notifierName = 0;
    uint32_t notifierVersion = 0; // the one bound: the compositor's, up to the tables'
    const wl_interface* seatInterface = nullptr;
    const wl_interface* registryInterface = nullptr;

    decltype(&wl_display_connect) connect = nullptr;
    decltype(&wl_display_disconnect) disconnect = nullptr;
    decltype(&wl_display_get_fd) getFd = nullptr;
    decltype(&wl_display_roundtrip) roundtrip = nullptr;
    decltype(&wl_display_dispatch) dispatch = nullptr;
    decltype(&wl_display_flush) flush = nullptr;
    decltype(&wl_proxy_marshal_flags) marshal = nullptr;
    decltype(&wl_proxy_add_listener) addListener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;

    template <typename F> bool resolve(F* f, const char* name)
    {
        *f = reinterpret_cast<F>(dlsym(library, name));
        return *f != nullptr;
    }

    bool load()
    {
        library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        seatInterface = static_cast<const wl_interface*>(dlsym(library, "wl_seat_interface"));
        registryInterface =
            static_cast<const wl_interface*>(dlsym(library, "wl_registry_interface"));
        return seatInterface && registryInterface && resolve(&connect, "wl_display_connect") &&
               resolve(&disconnect, "wl_display_disconnect") &&
               resolve(&getFd, "wl_display_get_fd") &&
               resolve(&roundtrip, "wl_display_roundtrip") &&
               resolve(&dispatch, "wl_display_dispatch") && resolve(&flush, "wl_display_flush") &&
               resolve(&marshal, "wl_proxy_marshal_flags") &&
               resolve(&addListener, "wl_proxy_add_listener") &&
               resolve(&destroy, "wl_proxy_destroy");
    }

    wl_proxy* bind(uint32_t name, const wl_interface* interface, uint32_t version)
    {
        return marshal(registry, kRegistryBind, interface, version, 0, name, interface->name,
                       version, nullptr);
    }

    ~Client()
    {
        for (wl_proxy* p : {notification, notifier, seat, registry})
            if (p)
                destroy(p);
        if (display)
            disconnect(display);
        if (library)
            dlclose(library);
    }
};
#else
struct TWaylandIdle::Client {};
#endif

TWaylandIdle::TWaylandIdle(QObject* parent)
    : TIdleSource(parent)
{
}

TWaylandIdle::~TWaylandIdle() = default;

bool TWaylandIdle::start(qint64 idleMs, QString* why)
{
#if defined(TESSALOOM_IDLE_WAYLAND)
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        *why = QStringLiteral("no Wayland display");
        return false;
    }
    auto w = std::make_unique<Client>();
    if (!w->load()) {
        *why = QStringLiteral("libwayland-client.so.0 (1.20 or later) is not installed");
        return false;
    }
    w->display = w->connect(nullptr);
    if (!w->display) {
        *why = QStringLiteral("cannot connect to the Wayland display");
        return false;
    }
    idleTypes[0] = &notificationInterface;
    idleTypes[2] = w->seatInterface;
    auto* display = reinterpret_cast<wl_proxy*>(w->display);
    w->registry = w->marshal(display, kDisplayGetRegistry, w->registryInterface, 1, 0, nullptr);
    static const RegistryListener registryListener = {
        [](void* data, wl_proxy*, uint32_t name, const char* interface, uint32_t version) {
            auto* c = static_cast<Client*>(data);
            const QByteArray kind(interface);
            if (kind == "wl_seat" && !c->seatName) {
                c->seatName = name;
            } else if (kind == notifierInterface.name) {
                c->notifierName = name;
                c->notifierVersion = std::min(version, uint32_t(notifierInterface.version));
            }
        },
        [](void*, wl_proxy*, uint32_t) {},
    };
    w->addListener(
        w->registry,
        reinterpret_cast<void (**)(void)>(const_cast<RegistryListener*>(&registryListener)),
        w.get());
    if (w->roundtrip(w->display) < 0) {
        *why = QStringLiteral("the Wayland display does not answer");
        return false;
    }
    if (!w->notifierName || !w->seatName) {
        *why = QStringLiteral("the Wayland compositor has no ext-idle-notify-v1");
        return false;
    }
    w->seat = w->bind(w->seatName, w->seatInterface, 1);
    w->notifier = w->bind(w->notifierName, &notifierInterface, w->notifierVersion);
    // Idle as the compositor sees it, inhibitors included (not input alone).
    w->notification = w->marshal(w->notifier, kNotifierGetIdleNotification, &notificationInterface,
                                 w->notifierVersion, 0, nullptr, uint32_t(idleMs), w->seat);
    static const NotificationListener notificationListener = {
        [](void* data, wl_proxy*) { Q_EMIT static_cast<TWaylandIdle*>(data)->idle(); },
        [](void* data, wl_proxy*) { Q_EMIT static_cast<TWaylandIdle*>(data)->active(); },
    };
    w->addListener(
        w->notification,
        reinterpret_cast<void (**)(void)>(const_cast<NotificationListener*>(&notificationListener)),
        this);
    if (w->roundtrip(w->display) < 0) {
        *why = QStringLiteral("the Wayland compositor refuses an idle notification");
        return false;
    }
    auto* events = new QSocketNotifier(w->getFd(w->display), QSocketNotifier::Read, this);
    connect(events, &QSocketNotifier::activated, this, &TWaylandIdle::readEvents);
    m_client = std::move(w);
    return true;
#else
    Q_UNUSED(idleMs);
    *why = QStringLiteral("this engine was built without Wayland");
    return false;
#endif
}

void TWaylandIdle::readEvents()
{
#if defined(TESSALOOM_IDLE_WAYLAND)
    if (m_client->dispatch(m_client->display) < 0) {
        sender()->deleteLater();
        Q_EMIT lost(QStringLiteral("the Wayland display went away"));
        return;
    }
    m_client->flush(m_client->display);
#endif
}

QStringList TWaylandIdle::protocolMessages()
{
    QStringList lines;
#if defined(TESSALOOM_IDLE_WAYLAND)
    for (const wl_interface* i : {&notifierInterface, &notificationInterface}) {
        auto add = [&](const char* kind, const wl_message* m, int count) {
            for (int k = 0; k < count; ++k) {
                const char* signature = m[k].signature;
                int since = 0;
                for (; *signature >= '0' && *signature <= '9'; ++signature)
                    since = since * 10 + (*signature - '0');
                lines << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(QLatin1String(i->name))
                             .arg(std::max(since, 1))
                             .arg(QLatin1String(kind), QLatin1String(m[k].name),
                                  QLatin1String(signature));
            }
        };
        add("request", i->methods, i->method_count);
        add("event", i->events, i->event_count);
    }
#endif
    return lines;
}

QHash<QString, int> TWaylandIdle::protocolVersions()
{
    QHash<QString, int> versions;
#if defined(TESSALOOM_IDLE_WAYLAND)
    for (const wl_interface* i : {&notifierInterface, &notificationInterface})
        versions.insert(QLatin1String(i->name), i->version);
#endif
    return versions;
}

} // namespace tlm::engine
