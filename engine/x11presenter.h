#pragma once

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QRegion>

#include <functional>
#include <memory>

class QWindow;

namespace tlm::engine {

// Puts the changed parts of a window's frame on the X server from an image
// the engine holds in memory it shares with the server (MIT-SHM), without
// waiting for the server: the server says when it has read a put, and until
// then the image is not drawn into, so a frame due meanwhile waits for that
// word and is drawn with the next one instead.
class TX11Presenter : public QAbstractNativeEventFilter {
public:
    // A presenter for `window`, or none where frames are better left to the
    // window's backing store: not the xcb platform, no MIT-SHM passing file
    // descriptors (1.2), or a window whose pixels are not 24-bit TrueColor
    // held in 32 bits in this machine's byte order.
    static std::unique_ptr<TX11Presenter> create(QWindow* window);
    ~TX11Presenter() override;
    TX11Presenter(const TX11Presenter&) = delete;
    TX11Presenter& operator=(const TX11Presenter&) = delete;

    // The image to compose into, sized `size` (the same one while the size
    // stays); null when the server will not share one that big.
    QImage* image(QSize size);
    // False while the server still reads the last put.
    bool ready() const { return m_inFlight == 0; }
    // Puts `region` of the image at the same place in the window.
    void put(const QRegion& region);
    // Called once the server has read every put, when ready() turns true.
    void setReadyListener(std::function<void()> listener) { m_readyListener = std::move(listener); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct TConnection;
    explicit TX11Presenter(std::unique_ptr<TConnection> connection);
    void release();

    std::unique_ptr<TConnection> m_x;
    quint32 m_segment = 0;
    uchar* m_pixels = nullptr;
    size_t m_bytes = 0;
    QImage m_image;
    int m_inFlight = 0;
    std::function<void()> m_readyListener;
};

} // namespace tlm::engine
