#include "engine/x11idle.h"

#if defined(TESSALOOM_ENGINE_XCB)
#include <xcb/xcb.h>
#endif
#if defined(TESSALOOM_IDLE_XSS)
#include <xcb/screensaver.h>
#endif

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace tlm::engine {

namespace {

#if defined(TESSALOOM_ENGINE_XCB)
struct ConnectionDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_window_t rootOf(xcb_connection_t* c, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : 0;
}

XcbConnection openDisplay(xcb_window_t* root)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    int screen = 0;
    XcbConnection c(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(c.get()))
        return nullptr;
    *root = rootOf(c.get(), screen);
    return *root ? std::move(c) : nullptr;
}
#endif

} // namespace

bool xscreensaverRunning()
{
#if defined(TESSALOOM_ENGINE_XCB)
    xcb_window_t root = 0;
    const XcbConnection c = openDisplay(&root);
    if (!c)
        return false;
    // XScreenSaver marks a window of its own, a child of the root window.
    static const char kName[] = "_SCREENSAVER_VERSION";
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c.get(), xcb_intern_atom(c.get(), 1, sizeof kName - 1, kName),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), root), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        const XcbReply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(
                c.get(),
                xcb_get_property(c.get(), 0, children[i], atom->atom, XCB_ATOM_STRING, 0, 16),
                nullptr),
            &std::free);
        if (property && property->type != XCB_ATOM_NONE)
            return true;
    }
#endif
    return false;
}

#if defined(TESSALOOM_ENGINE_XCB) && defined(TESSALOOM_IDLE_XSS)
struct TX11Idle::Connection {
    XcbConnection c;
    xcb_window_t root = 0;
    void* library = nullptr;
    xcb_extension_t* extension = nullptr;
    decltype(&xcb_screensaver_query_info) queryInfo = nullptr;
    decltype(&xcb_screensaver_query_info_reply) queryInfoReply = nullptr;

    ~Connection()
    {
        c.reset();
        if (library)
            dlclose(library);
    }
};
#else
struct TX11Idle::Connection {};
#endif

TX11Idle::TX11Idle(QObject* parent)
    : TIdleSource(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(true); });
}

TX11Idle::~TX11Idle() = default;

bool TX11Idle::start(qint64 idleMs, QString* why)
{
    m_idleMs = idleMs;
#if defined(TESSALOOM_ENGINE_XCB) && defined(TESSALOOM_IDLE_XSS)
    // Xwayland counts only the input of X clients: idle by its count, the
    // user may be typing into a Wayland window.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        *why = QStringLiteral("the X server of a Wayland session does not see its input");
        return false;
    }
    auto x = std::make_unique<Connection>();
    x->c = openDisplay(&x->root);
    if (!x->c) {
        *why = QStringLiteral("no X display");
        return false;
    }
    x->library = dlopen("libxcb-screensaver.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!x->library) {
        *why = QStringLiteral("libxcb-screensaver.so.0 is not installed");
        return false;
    }
    x->extension = static_cast<xcb_extension_t*>(dlsym(x->library, "xcb_screensaver_id"));
    x->queryInfo =
        reinterpret_cast<decltype(x->queryInfo)>(dlsym(x->library, "xcb_screensaver_query_info"));
    x->queryInfoReply = reinterpret_cast<decltype(x->queryInfoReply)>(
        dlsym(x->library, "xcb_screensaver_query_info_reply"));
    const xcb_query_extension_reply_t* present =
        x->extension ? xcb_get_extension_data(x->c.get(), x->extension) : nullptr;
    if (!x->queryInfo || !x->queryInfoReply || !present || !present->present) {
        *why = QStringLiteral("the X server has no MIT-SCREEN-SAVER extension");
        return false;
    }
    m_x = std::move(x);
    m_timer.start(0); // once the watcher listens
    return true;
#else
    *why = QStringLiteral("this engine was built without the X screen saver extension");
    return false;
#endif
}

void TX11Idle::rearm()
{
    check(false);
}

void TX11Idle::check(bool mayFireNow)
{
#if defined(TESSALOOM_ENGINE_XCB) && defined(TESSALOOM_IDLE_XSS)
    xcb_connection_t* c = m_x->c.get();
    const XcbReply<xcb_screensaver_query_info_reply_t> info(
        m_x->queryInfoReply(c, m_x->queryInfo(c, m_x->root), nullptr), &std::free);
    if (!info) {
        Q_EMIT lost(QStringLiteral("the X display went away"));
        return;
    }
    const qint64 idleFor = info->ms_since_user_input;
    if (info->state == XCB_SCREENSAVER_STATE_DISABLED) {
        m_timer.start(int(m_idleMs)); // inhibited: ask again an idle period later
        return;
    }
    if (idleFor >= m_idleMs) {
        // Still idle when a screensaver ended without input (it failed or
        // was ended): the next one after another idle period, not at once.
        if (mayFireNow)
            Q_EMIT idle();
        else
            m_timer.start(int(m_idleMs));
        return;
    }
    m_timer.start(int(m_idleMs - idleFor));
#else
    Q_UNUSED(mayFireNow);
#endif
}

} // namespace tlm::engine
