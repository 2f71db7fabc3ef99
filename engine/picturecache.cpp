#include "engine/picturecache.h"

#include "engine/backgroundarea.h"

#include <QPainter>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <system_error>

namespace tlm::engine {

namespace {

template <typename T> bool finished(const std::shared_future<T>& f)
{
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

QString backgroundName(int index)
{
    return QStringLiteral("background picture %1").arg(index);
}

} // namespace

bool readPicture(const TContainer& container, const TEntry& entry, const QString& what,
                 TStoredPicture* picture, QString* error)
{
    const QByteArray bytes = container.bytes(entry);
    const auto kind = pictures::sniffPictureKind(
        reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
    const bool photo = kind == pictures::PictureKind::Jpeg || kind == pictures::PictureKind::Png;
    // Anything else is read as the BMP it must then be.
    if ((photo || kind == pictures::PictureKind::Bmp) && picture->loadFromData(bytes))
        return true;
    if (!photo) {
        TBmpFile bmp;
        bmp.loadFromData(bytes);
        *error = QStringLiteral("damaged screensaver container: %1 at %2 is not a readable BMP "
                                "picture (%3)")
                     .arg(what)
                     .arg(entry.offset)
                     .arg(bmp.errorMessage());
        return false;
    }
    *error = QStringLiteral("damaged screensaver container: %1 at %2 is not a readable picture "
                            "(%3)")
                 .arg(what)
                 .arg(entry.offset)
                 .arg(picture->errorMessage());
    return false;
}

namespace {

// A photo at `size` and of that `part` (null: all), a BMP whole.
bool decodeArea(const TStoredPicture& picture, const TEntry& entry, const QString& what, QSize size,
                QRect part, QImage* image, QString* error, bool keepAlpha)
{
    if (picture.isBmp())
        *image = picture.bmp().toImage();
    else
        *image = picture.decodePart(size, part);
    if (!keepAlpha && !picture.isBmp() && image->hasAlphaChannel() && !image->isNull()) {
        // A photo's alpha that is not drawn shows it over black, as the
        // pages show it; a BMP's alpha byte is ignored, as it always was.
        QImage opaque(image->size(), QImage::Format_RGB32);
        opaque.fill(Qt::black);
        QPainter(&opaque).drawImage(0, 0, *image);
        *image = opaque;
    }
    if (!keepAlpha || !image->hasAlphaChannel())
        *image = image->convertToFormat(QImage::Format_RGB32);
    if (image->isNull()) {
        *error = QStringLiteral("damaged screensaver container: %1 at %2 cannot be decoded "
                                "(%3 x %4 pixels)")
                     .arg(what)
                     .arg(entry.offset)
                     .arg(picture.size().width())
                     .arg(picture.size().height());
        return false;
    }
    // The offset says where a part lies; one a PNG states is no concern.
    image->setOffset(part.isNull() ? QPoint() : part.topLeft());
    return true;
}

} // namespace

bool decodePicture(const TStoredPicture& picture, const TEntry& entry, const QString& what,
                   QImage* image, QString* error, QSize bound, bool keepAlpha)
{
    QSize box = picture.heldSize();
    if (!picture.isBmp() && bound.isValid() && !bound.isEmpty()) {
        const pictures::FittedSize f = pictures::fitWithin(
            box.width(), box.height(), pictures::PictureLimit{bound.width(), bound.height()});
        box = QSize(int(f.width), int(f.height));
    }
    return decodeArea(picture, entry, what, box, {}, image, error, keepAlpha);
}

bool decodeBackground(const TStoredPicture& picture, const TEntry& entry, const QString& what,
                      const BgPicture& settings, QSize screen, QImage* image, QString* error)
{
    const TDecodeArea area = picture.isBmp()
                                 ? TDecodeArea{picture.size(), QRect()}
                                 : backgroundDecodeArea(picture.heldSize(), settings, screen);
    return decodeArea(picture, entry, what, area.size, area.part, image, error, false);
}

TPictureCache::TPictureCache() = default;

void TPictureCache::addDecoded(QImage image)
{
    m_decoded.push_back(std::move(image));
    m_held.emplace_back();
}

TPictureCache::TPictureCache(const TContainer& container, std::vector<TEntry> entries,
                             std::vector<BgPicture> settings)
    : m_container(&container)
    , m_entries(std::move(entries))
    , m_settings(std::move(settings))
    , m_held(m_entries.size())
{
    m_settings.resize(m_entries.size());
#ifdef __GLIBC__
    // Pictures and layouts come and go in buffers of megabytes, made on
    // workers and freed on the main thread. Left to itself the allocator
    // raises its threshold for mapping such buffers apart and keeps freed
    // ones in per-thread pools, so the process would stay as large as its
    // worst moment; a fixed threshold gives each back when it is freed.
    static const bool apart = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
    Q_UNUSED(apart);
#endif
}

TPictureCache::~TPictureCache()
{
    // A worker reads the container and fills its result: let it finish.
    for (THeld& h : m_held) {
        if (h.ahead.valid())
            h.ahead.wait();
    }
    for (const std::shared_future<TDecodedPicture>& f : m_abandoned)
        f.wait();
}

TDecodedPicture TPictureCache::decode(int index, QSize screen) const
{
    TDecodedPicture d;
    if (!m_container) {
        d.image = m_decoded[size_t(index)];
        return d;
    }
    const TEntry& entry = m_entries[size_t(index)];
    const BgPicture& settings = m_settings[size_t(index)];
    TStoredPicture stored;
    if (readPicture(*m_container, entry, backgroundName(index), &stored, &d.error)) {
        decodeBackground(stored, entry, backgroundName(index), settings, screen, &d.image,
                         &d.error);
        const TDecodeArea asHeld{stored.heldSize(), QRect()};
        d.screenSized =
            !stored.isBmp() && backgroundDecodeArea(asHeld.size, settings, screen) != asHeld;
    }
    return d;
}

bool TPictureCache::wanted(int index) const
{
    for (const auto& w : m_wants) {
        if (std::find(w.second.begin(), w.second.end(), index) != w.second.end())
            return true;
    }
    return false;
}

void TPictureCache::collectFinished()
{
    m_abandoned.erase(
        std::remove_if(m_abandoned.begin(), m_abandoned.end(),
                       [](const std::shared_future<TDecodedPicture>& f) { return finished(f); }),
        m_abandoned.end());
}

QImage TPictureCache::picture(int index)
{
    if (index < 0 || index >= count())
        return {};
    THeld& h = m_held[size_t(index)];
    if (h.failed)
        return {};
    if (!h.image.isNull())
        return h.image;
    TDecodedPicture d;
    if (h.ahead.valid()) {
        d = h.ahead.get();
        h.ahead = {};
    } else {
        d = decode(index, m_screen);
        ++m_decodes;
    }
    if (d.image.isNull()) {
        h.failed = true;
        if (m_error.isEmpty())
            m_error = d.error;
        return {};
    }
    if (wanted(index)) {
        h.image = d.image;
        h.screenSized = d.screenSized;
    }
    return d.image;
}

void TPictureCache::decodeAhead(int index)
{
    collectFinished();
    if (index < 0 || index >= count())
        return;
    THeld& h = m_held[size_t(index)];
    if (h.failed || !h.image.isNull() || h.ahead.valid())
        return;
    try {
        h.ahead = std::async(std::launch::async, [this, index, screen = m_screen] {
                      return decode(index, screen);
                  }).share();
        ++m_decodes;
    } catch (const std::system_error&) {
        // No thread to spare: the picture is decoded when it is drawn.
    }
}

std::shared_future<TDecodedPicture> TPictureCache::ahead(int index)
{
    if (index < 0 || index >= count())
        return {};
    decodeAhead(index);
    THeld& h = m_held[size_t(index)];
    if (h.ahead.valid())
        return h.ahead;
    // No thread to spare: the picture is decoded when it is drawn.
    if (!h.failed && h.image.isNull())
        return {};
    // Held, or failed before: what there is, now.
    std::promise<TDecodedPicture> now;
    now.set_value(h.failed ? TDecodedPicture{} : TDecodedPicture{h.image, QString()});
    return now.get_future().share();
}

void TPictureCache::keep(const void* client, const std::vector<int>& indices)
{
    if (indices.empty())
        m_wants.erase(client);
    else
        m_wants[client] = indices;
    for (int i = 0; i < count(); ++i) {
        if (wanted(i))
            continue;
        THeld& h = m_held[size_t(i)];
        h.image = QImage();
        // Waiting here would hold up a frame: the decode finishes unseen.
        if (h.ahead.valid()) {
            m_abandoned.push_back(h.ahead);
            h.ahead = {};
        }
    }
    collectFinished();
}

void TPictureCache::release(const void* client)
{
    keep(client, {});
    if (m_screens.erase(client) > 0)
        screensChanged();
}

void TPictureCache::setScreen(const void* client, QSize size)
{
    m_screens[client] = size;
    screensChanged();
}

void TPictureCache::screensChanged()
{
    QSize largest;
    for (const auto& [c, s] : m_screens)
        largest = largest.expandedTo(s);
    if (largest == m_screen)
        return;
    m_screen = largest;
    // What was decoded for another screen is decoded again when next asked
    // for; a decode on its way finishes unseen.
    for (THeld& h : m_held) {
        if (h.screenSized)
            h.image = QImage();
        h.screenSized = false;
        if (h.ahead.valid()) {
            m_abandoned.push_back(h.ahead);
            h.ahead = {};
        }
    }
    collectFinished();
}

int TPictureCache::heldCount() const
{
    int n = 0;
    for (const THeld& h : m_held)
        n += !h.image.isNull() || h.ahead.valid() ? 1 : 0;
    return n;
}

} // namespace tlm::engine
