/*
 * Supplies an icon whose picture is decoded on demand. Measuring and drawing go through picture(),
 * which reads the file once and keeps the result; pixmap() fits that to the requested size and
 * paint() centres it.
 */
#include "platform/fileicon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

namespace tlm {

namespace {

class FileIconEngine final : public QIconEngine {
public:
    explicit FileIconEngine(const QString& path)
        : m_path(path)
    {
    }

    // A clone made after the first read takes the decoded picture along and doesn't read the file
    // again.
    QIconEngine* clone() const override { return new FileIconEngine(*this); }
    QString key() const override { return QStringLiteral("tessaloom-file"); }
    bool isNull() override { return picture().isNull(); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        if (picture().isNull())
            return {};
        return {picture().size()};
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (picture().isNull())
            return {};
        // Shrinks but doesn't enlarge: a 64x32 picture asked for at 32x32 gives 32x16, and at
        // 128x128 stays 64x32.
        return picture().size().scaled(size, Qt::KeepAspectRatio).boundedTo(picture().size());
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize target = actualSize(size, mode, state);
        if (target.isEmpty())
            return {};
        if (target == picture().size())
            return picture();
        return picture().scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap p = pixmap(rect.size(), mode, state);
        if (p.isNull())
            return;
        QRect where(QPoint(), p.size());
        where.moveCenter(rect.center());
        painter->drawPixmap(where, p);
    }

private:
    const QPixmap& picture()
    {
        if (!m_read) {
            // Set before reading, so a file that can't be decoded stays a null pixmap instead of
            // being tried again at each paint.
            m_read = true;
            QImageReader reader(m_path);
            m_picture = QPixmap::fromImage(reader.read());
        }
        return m_picture;
    }

    QString m_path;
    QPixmap m_picture;
    bool m_read = false;
};

} // namespace

QIcon fileIcon(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    // QIcon takes ownership of the engine.
    return QIcon(new FileIconEngine(path));
}

} // namespace tlm
