#include "engine/x11presenter.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(TESSALOOM_ENGINE_XSHM)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace tlm::engine {

#if defined(TESSALOOM_ENGINE_XSHM)

struct TX11Presenter::TConnection {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
};

namespace {

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// Whether the window's pixels are what a Format_RGB32 image holds: 24-bit
// TrueColor in 32-bit units in this machine's byte order.
bool takesRgb32(xcb_connection_t* c, xcb_window_t window)
{
    const auto geometry = owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const auto attributes =
        owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!geometry || !attributes || geometry->depth != 24)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                        : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != order)
        return false;
    bool units32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        units32 = units32 || (f.data->depth == 24 && f.data->bits_per_pixel == 32);
    if (!units32)
        return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != 24)
                continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                const xcb_visualtype_t* t = v.data;
                if (t->visual_id == attributes->visual)
                    return t->_class == XCB_VISUAL_CLASS_TRUE_COLOR && t->red_mask == 0xff0000 &&
                           t->green_mask == 0xff00 && t->blue_mask == 0xff;
            }
        }
    }
    return false;
}

} // namespace

std::unique_ptr<TX11Presenter> TX11Presenter::create(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return {};
    const auto version = owned(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 2))
        return {};
    const auto id = xcb_window_t(window->winId());
    if (!takesRgb32(c, id))
        return {};
    auto x = std::make_unique<TConnection>();
    x->c = c;
    x->window = id;
    x->gc = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    xcb_create_gc(c, x->gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return std::unique_ptr<TX11Presenter>(new TX11Presenter(std::move(x)));
}

TX11Presenter::TX11Presenter(std::unique_ptr<TConnection> connection)
    : m_x(std::move(connection))
{
    // The server reads a put within a millisecond or two of its sending.
    m_recheck.setInterval(2);
    QObject::connect(&m_recheck, &QTimer::timeout, [this] {
        if (!ready())
            return;
        m_recheck.stop();
        if (m_readyListener)
            m_readyListener();
    });
}

TX11Presenter::~TX11Presenter()
{
    release();
    xcb_free_gc(m_x->c, m_x->gc);
    xcb_flush(m_x->c);
}

void TX11Presenter::release()
{
    m_image = QImage();
    if (m_segment)
        xcb_shm_detach(m_x->c, m_segment);
    if (m_pixels)
        munmap(m_pixels, m_bytes);
    m_segment = 0;
    m_pixels = nullptr;
    m_bytes = 0;
    // Puts of the old image are the server's business now: its memory stays
    // mapped there until the server has done with them.
    if (m_fenced)
        xcb_discard_reply(m_x->c, m_fence);
    m_fenced = false;
}

bool TX11Presenter::ready()
{
    if (!m_fenced)
        return true;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(m_x->c, m_fence, &reply, &error)) {
        std::free(reply);
        std::free(error);
        m_fenced = false;
        return true;
    }
    m_recheck.start();
    return false;
}

QImage* TX11Presenter::image(QSize size)
{
    if (!m_image.isNull() && m_image.size() == size)
        return &m_image;
    release();
    if (size.isEmpty() || size.width() > 0xffff || size.height() > 0xffff)
        return nullptr;
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    const int fd = memfd_create("tessaloom-frame", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    void* pixels = ftruncate(fd, off_t(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // The connection takes the descriptor (and closes it once sent).
    const uint32_t segment = xcb_generate_id(m_x->c);
    xcb_generic_error_t* error =
        xcb_request_check(m_x->c, xcb_shm_attach_fd_checked(m_x->c, segment, fd, /*read_only=*/1));
    if (error) {
        std::free(error);
        munmap(pixels, bytes);
        return nullptr;
    }
    m_segment = segment;
    m_pixels = static_cast<uchar*>(pixels);
    m_bytes = bytes;
    m_image = QImage(m_pixels, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
    return &m_image;
}

void TX11Presenter::put(const QRegion& region)
{
    if (!m_segment || region.isEmpty())
        return;
    const QRegion part = region & QRect(QPoint(0, 0), m_image.size());
    if (part.isEmpty())
        return;
    for (const QRect& r : part) {
        xcb_shm_put_image(m_x->c, m_x->window, m_x->gc, uint16_t(m_image.width()),
                          uint16_t(m_image.height()), uint16_t(r.x()), uint16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), int16_t(r.x()), int16_t(r.y()),
                          24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
    }
    // The server answers in order: this reply comes once it has read every
    // put before it. An earlier fence's reply says no more than this one's.
    if (m_fenced)
        xcb_discard_reply(m_x->c, m_fence);
    m_fence = xcb_get_input_focus(m_x->c).sequence;
    m_fenced = true;
    xcb_flush(m_x->c);
}

#else

// Without the MIT-SHM headers every window shows its frames through its
// backing store.
struct TX11Presenter::TConnection {};

std::unique_ptr<TX11Presenter> TX11Presenter::create(QWindow*)
{
    return {};
}

TX11Presenter::TX11Presenter(std::unique_ptr<TConnection> connection)
    : m_x(std::move(connection))
{
}

TX11Presenter::~TX11Presenter() = default;

void TX11Presenter::release() {}

QImage* TX11Presenter::image(QSize)
{
    return nullptr;
}

void TX11Presenter::put(const QRegion&) {}

bool TX11Presenter::ready()
{
    return true;
}

#endif

} // namespace tlm::engine
