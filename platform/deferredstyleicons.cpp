#include "platform/deferredstyleicons.h"

#include <QIconEngine>
#include <QPointer>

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

} // namespace

TDeferredStyleIcons::TDeferredStyleIcons(QStyle* base)
    : QProxyStyle(base)
{
}

QIcon TDeferredStyleIcons::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                        const QWidget* widget) const
{
    // An option carries a direction the icon may depend on: asked at once.
    if (option || !deferred(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
}

} // namespace tlm
