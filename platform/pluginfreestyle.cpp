#include "platform/pluginfreestyle.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>

#include <algorithm>
#include <cstddef>

namespace tlm {

namespace {

// Stands for one of the base style's standard icons until it is first
// needed, and from then on is that icon.
class DeferredIconEngine final : public QIconEngine {
public:
    DeferredIconEngine(QStyle* base, QStyle::StandardPixmap which)
        : m_base(base)
        , m_which(which)
    {
    }

    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("tessaloom-deferred-style"); }
    // The extension buttons' icons exist in every style; asking would read them.
    bool isNull() override { return false; }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon& icon()
    {
        if (!m_read) {
            m_read = true;
            if (m_base)
                m_icon = m_base->standardIcon(m_which);
        }
        return m_icon;
    }

    QPointer<QStyle> m_base;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_read = false;
};

bool deferred(QStyle::StandardPixmap which)
{
    return which == QStyle::SP_ToolBarHorizontalExtensionButton ||
           which == QStyle::SP_ToolBarVerticalExtensionButton;
}

const QString kGroupBoxPicture =
    QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");

// A number as the pixmap cache's file keys spell it: each byte from the
// lowest, low digit first.
template <typename T> QString cacheKeyHex(T value)
{
    static const char digits[] = "0123456789abcdef";
    QString hex;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const unsigned byte = (value >> (8 * i)) & 0xffu;
        hex += QLatin1Char(digits[byte & 0xf]);
        hex += QLatin1Char(digits[byte >> 4]);
    }
    return hex;
}

// The keys under which the Fusion style looks for its group box picture
// before reading it: its own name (Qt 6.5 on), else the key QPixmap gives
// a file it loads (path, time of change, size, pixmap kind).
QStringList groupBoxPictureKeys()
{
    const QFileInfo info(kGroupBoxPicture);
    return {QStringLiteral("fusion_groupbox"),
            QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
                cacheKeyHex(uint(info.lastModified().toSecsSinceEpoch())) +
                cacheKeyHex(quint64(info.size())) + cacheKeyHex(uint(0))};
}

void cacheGroupBoxPicture()
{
    static const QStringList keys = groupBoxPictureKeys();
    QPixmap cached;
    if (std::all_of(keys.begin(), keys.end(),
                    [&cached](const QString& key) { return QPixmapCache::find(key, &cached); }))
        return;
    // Named as PNG and not guessed: the built-in reader, no plugin asked.
    QImageReader reader(kGroupBoxPicture, "png");
    reader.setAutoDetectImageFormat(false);
    const QPixmap picture = QPixmap::fromImage(reader.read());
    if (picture.isNull())
        return;
    for (const QString& key : keys)
        QPixmapCache::insert(key, picture);
}

} // namespace

TPluginFreeStyle::TPluginFreeStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QIcon TPluginFreeStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    // An option carries a direction the icon may depend on: asked at once.
    if (option || !deferred(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
}

void TPluginFreeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const
{
    // Only Fusion draws its group boxes from that picture.
    if (element == PE_FrameGroupBox &&
        baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        cacheGroupBoxPicture();
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace tlm
