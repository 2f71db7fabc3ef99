/*
 * Looks a window up by its number, through Win32 or over the X11 connection that Qt already holds,
 * whichever the build and the running platform offer.
 */
#include "engine/hostwindow.h"

#include <QGuiApplication>

#if defined(TESSALOOM_ENGINE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif
#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace tlm::engine {

THostState queryHostWindow(quint64 id)
{
    THostState state;
#if defined(Q_OS_WIN)
    const HWND hwnd = reinterpret_cast<HWND>(quintptr(id));
    if (!IsWindow(hwnd)) {
        state.exists = false;
        return state;
    }
    RECT r;
    // The window can vanish after the check above; it then still counts as existing, with an
    // invalid size.
    if (GetClientRect(hwnd, &r))
        state.size = QSize(r.right - r.left, r.bottom - r.top);
#elif defined(TESSALOOM_ENGINE_XCB)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return state;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(id)), &error);
    // No reply, as for an id that names no window, counts as gone. Reply and error are both
    // allocated by xcb and freed by the caller.
    if (!reply) {
        state.exists = false;
        free(error);
        return state;
    }
    state.size = QSize(reply->width, reply->height);
    free(reply);
#else
    Q_UNUSED(id);
#endif
    return state;
}

} // namespace tlm::engine
