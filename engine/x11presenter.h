#pragma once

#include <QImage>
#include <QRegion>
#include <QTimer>

#include <functional>
#include <memory>

class QWindow;

namespace tlm::engine {

// Puts the changed parts of a window's frame on the X server from an image
// the engine holds in memory it shares with the server (MIT-SHM), without
// waiting for the server: each put is followed by a request whose reply
// says the server has read it, looked for (never waited for) before the
// image is drawn into again. A frame due before that reply is drawn with
// the next one instead.
class TX11Presenter {
public:
    // A presenter for `window`, or none where frames are better left to the
    // window's backing store: not the xcb platform, no MIT-SHM passing file
    // descriptors (1.2), or a window whose pixels are not 24-bit TrueColor
    // held in 32 bits in this machine's byte order.
    static std::unique_ptr<TX11Presenter> create(QWindow* window);
    ~TX11Presenter();
    TX11Presenter(const TX11Presenter&) = delete;
    TX11Presenter& operator=(const TX11Presenter&) = delete;

    // The image to compose into, sized `size` (the same one while the size
    // stays); null when the server will not share one that big.
    QImage* image(QSize size);
    // False while the server may still read the last put; the ready
    // listener is then called once it has.
    bool ready();
    // Puts `region` of the image at the same place in the window.
    void put(const QRegion& region);
    void setReadyListener(std::function<void()> listener) { m_readyListener = std::move(listener); }

private:
    struct TConnection;
    explicit TX11Presenter(std::unique_ptr<TConnection> connection);
    void release();

    std::unique_ptr<TConnection> m_x;
    quint32 m_segment = 0;
    uchar* m_pixels = nullptr;
    size_t m_bytes = 0;
    QImage m_image;
    // The sequence number of the request after the last put, while its
    // reply is outstanding.
    unsigned int m_fence = 0;
    bool m_fenced = false;
    // Looks for the reply again while a frame waits for it.
    QTimer m_recheck;
    std::function<void()> m_readyListener;
};

} // namespace tlm::engine
