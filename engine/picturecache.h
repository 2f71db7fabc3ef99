#pragma once

#include "design/designmodel.h"
#include "design/storedpicture.h"
#include "engine/containerreader.h"

#include <QImage>
#include <QString>

#include <future>
#include <map>
#include <vector>

namespace tlm::engine {

// Reads a picture entry of the container (a BMP, JPEG or PNG, told by its
// signature) and checks its headers; false with `error` naming `what` and
// where it lies when it is no readable picture.
bool readPicture(const TContainer& container, const TEntry& entry, const QString& what,
                 TStoredPicture* picture, QString* error);
// Its pixels as an RGB32 image (ARGB32 with `keepAlpha` when it has alpha;
// without, a photo with alpha is shown over black); false with `error` when they cannot be had. A
// BMP is decoded whole; a photo at most fitted into pictures::kHeldPictureLimit and into `bound`
// when given, decoded straight at that size where its kind allows.
bool decodePicture(const TStoredPicture& picture, const TEntry& entry, const QString& what,
                   QImage* image, QString* error, QSize bound = {}, bool keepAlpha = false);
// A background for the screens showing it: a photo decoded at the area's
// size and only its part, whose corner becomes the image's offset(); a BMP
// whole as ever.
bool decodeBackground(const TStoredPicture& picture, const TEntry& entry, const QString& what,
                      const BgPicture& settings, QSize screen, QImage* image, QString* error);

// A background decoded, or why it could not be.
struct TDecodedPicture {
    QImage image;
    QString error;
    // Decoded at a size or in a part that depends on the screens.
    bool screenSized = false;
};

// The background pictures of a container, decoded only while a screen needs
// them; the others stay as their stored bytes in the file. The picture the
// schedule shows next is decoded ahead on a worker thread, so the frame that
// first shows it waits for no decode; one asked for without warning (a
// snapshot's jump, a resized screen) is decoded at once. Used from one
// thread; the container must outlive it.
class TPictureCache {
public:
    // `settings` say how each is drawn (missing ones: as placed), which
    // with the screens' size sets what of a photo is decoded.
    TPictureCache(const TContainer& container, std::vector<TEntry> entries,
                  std::vector<BgPicture> settings = {});
    // Pictures made in memory rather than read from a container, added with
    // addDecoded(); they are held and let go like the others.
    TPictureCache();
    ~TPictureCache();
    TPictureCache(const TPictureCache&) = delete;
    TPictureCache& operator=(const TPictureCache&) = delete;

    int count() const { return int(m_held.size()); }
    void addDecoded(QImage image);

    // Picture `index` decoded: the one held or decoded ahead, else decoded
    // now. It is held on only while a client keeps it. Null when it cannot
    // be read any more (the file changed since it was opened); errorMessage()
    // names the first such picture, and it is not tried again.
    QImage picture(int index);
    // Starts decoding picture `index` on a worker unless it is held or on
    // its way; it is held when done, for as long as a client keeps it.
    void decodeAhead(int index);
    // The same, for work that follows the decode on another worker (a
    // screen laying the picture out): the picture when it is decoded. Ready
    // at once when the picture is held; invalid for a picture out of range.
    std::shared_future<TDecodedPicture> ahead(int index);
    // The pictures `client` (a screen) needs from now on; a picture no
    // client needs is let go, one decoded ahead included.
    void keep(const void* client, const std::vector<int>& indices);
    void release(const void* client);
    // The size of `client`'s screen. Photos are decoded for the largest
    // screen (its width and height apart); when that changes, those
    // decoded for another are let go and decoded again as needed.
    void setScreen(const void* client, QSize size);
    QSize screen() const { return m_screen; }

    QString errorMessage() const { return m_error; }
    // Pictures held decoded or on their way for a client (a decode let go
    // of finishes unseen and is dropped), and decodes started so far.
    int heldCount() const;
    int decodeCount() const { return m_decodes; }

private:
    struct THeld {
        QImage image;
        bool screenSized = false;
        std::shared_future<TDecodedPicture> ahead;
        bool failed = false;
    };
    TDecodedPicture decode(int index, QSize screen) const;
    bool wanted(int index) const;
    void screensChanged();
    void collectFinished();

    const TContainer* m_container = nullptr;
    std::vector<TEntry> m_entries;
    std::vector<BgPicture> m_settings;
    std::map<const void*, QSize> m_screens;
    QSize m_screen;
    std::vector<QImage> m_decoded;
    std::vector<THeld> m_held;
    std::map<const void*, std::vector<int>> m_wants;
    // Decodes let go of before they finished; waited for without blocking.
    std::vector<std::shared_future<TDecodedPicture>> m_abandoned;
    QString m_error;
    int m_decodes = 0;
};

} // namespace tlm::engine
