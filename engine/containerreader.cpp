#include "engine/containerreader.h"

#include "design/designlistreader.h"
#include "formats/containerkeys.h"
#include "formats/picturebaseline.h"
#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace tlm::engine {

namespace {

// Smallest picture entry: the 14-byte file header and the 12-byte core header.
constexpr qint64 kMinPictureSize = 14 + 12;

// Index and design text: bytes up to the first zero within the room.
QByteArray textBlock(const QByteArray& bytes, qint64 offset, qint64 room)
{
    const QByteArray block = bytes.mid(offset, room);
    const qsizetype zero = block.indexOf('\0');
    return zero < 0 ? block : block.left(zero);
}

// Text lines only: a block holding other control bytes is no text of ours.
bool isText(const QByteArray& block)
{
    for (const char c : block) {
        const uchar u = uchar(c);
        if (u < 0x20 && u != '\r' && u != '\n' && u != '\t')
            return false;
    }
    return true;
}

} // namespace

bool TContainer::fail(const QString& cause)
{
    m_error = m_path.isEmpty() ? cause : QStringLiteral("%1: %2").arg(m_path, cause);
    return false;
}

bool TContainer::damaged(const QString& cause)
{
    return fail(QStringLiteral("damaged screensaver container: %1").arg(cause));
}

bool TContainer::open(const QString& path)
{
    m_path = path;
    // Only a plain file: opening a named pipe would wait for a writer, and
    // a directory or device holds no container.
    QString why;
    if (!openRegularFile(m_file, path, &why)) {
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return fail(QStringLiteral("not a screensaver container: %1").arg(why));
        return fail(QStringLiteral("cannot open: %1").arg(why));
    }
    m_size = m_file.size();
    return start();
}

bool TContainer::openData(const QByteArray& bytes)
{
    m_memory = bytes;
    m_inMemory = true;
    m_size = m_memory.size();
    return start();
}

bool TContainer::start()
{
    if (m_size <= kDesignOffset)
        return fail(QStringLiteral("not a screensaver container (%1 bytes, too short to hold a "
                                   "design at %2)")
                        .arg(m_size)
                        .arg(kDesignOffset));
    return parse();
}

QByteArray TContainer::read(qint64 offset, qint64 length) const
{
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return {};
    if (m_inMemory)
        return m_memory.mid(offset, length);
    const QMutexLocker lock(&m_fileLock);
    if (!m_file.seek(offset))
        return {};
    QByteArray b = m_file.read(length);
    return b.size() == length ? b : QByteArray();
}

QByteArray TContainer::bytes(const TEntry& entry) const
{
    return entry.present() ? read(entry.offset, entry.length) : QByteArray();
}

bool TContainer::readIndexNumber(const QString& key, qint64* value)
{
    if (!m_index.hasKey(key))
        return damaged(QStringLiteral("the pointer index has no %1 line").arg(key));
    const QString text = m_index.value(key);
    // Plain decimal digits; 18 of them cannot overflow a 64-bit sum below.
    bool digits = !text.isEmpty() && text.size() <= 18;
    for (const QChar c : text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        return damaged(QStringLiteral("%1=%2 is not a byte position").arg(key, text));
    *value = text.toLongLong();
    return true;
}

bool TContainer::readPicture(const QString& key, const QString& what, TEntry* entry)
{
    qint64 offset = 0;
    if (!readIndexNumber(key, &offset))
        return false;
    const QByteArray head = offset < kPayloadOffset ? QByteArray() : read(offset, kMinPictureSize);
    if (head.size() != kMinPictureSize)
        return damaged(m_size <= kPayloadOffset
                           ? QStringLiteral("%1 at %2 lies outside the payload (the file ends "
                                            "at %3, before the payload at %4)")
                                 .arg(what)
                                 .arg(offset)
                                 .arg(m_size)
                                 .arg(kPayloadOffset)
                           : QStringLiteral("%1 at %2 lies outside the payload (%3 to %4)")
                                 .arg(what)
                                 .arg(offset)
                                 .arg(kPayloadOffset)
                                 .arg(m_size));
    const pictures::PictureKind kind = pictures::sniffPictureKind(
        reinterpret_cast<const unsigned char*>(head.constData()), size_t(head.size()));
    if (kind == pictures::PictureKind::Jpeg || kind == pictures::PictureKind::Png) {
        // These carry no size up front: the entry reaches to the next one
        // (or the file's end), settled once every entry is known.
        entry->offset = offset;
        entry->length = -1;
        return true;
    }
    if (!head.startsWith("BM"))
        return damaged(QStringLiteral("%1 at %2 is not a BMP picture").arg(what).arg(offset));
    const qint64 size = qFromLittleEndian<quint32>(head.constData() + 2);
    if (size < kMinPictureSize || size > m_size - offset)
        return damaged(QStringLiteral("%1 at %2 claims %3 bytes, but the file ends at %4")
                           .arg(what)
                           .arg(offset)
                           .arg(size)
                           .arg(m_size));
    entry->offset = offset;
    entry->length = size;
    return true;
}

bool TContainer::readStream(const QString& countKey, const QString& pointerKey, const QString& what,
                            TEntry* entry)
{
    qint64 length = 0;
    qint64 offset = 0;
    if (!readIndexNumber(countKey, &length) || !readIndexNumber(pointerKey, &offset))
        return false;
    if (offset < kPayloadOffset || offset > m_size || length > m_size - offset)
        return damaged(QStringLiteral("%1 of %2 bytes at %3 does not fit in the file (%4 bytes)")
                           .arg(what)
                           .arg(length)
                           .arg(offset)
                           .arg(m_size));
    entry->offset = offset;
    entry->length = length;
    return true;
}

bool TContainer::parse()
{
    // The index and design block; a file ending inside them gives what it holds.
    const QByteArray head = read(kIndexOffset, std::min(m_size, kPayloadOffset) - kIndexOffset);
    const QByteArray index = textBlock(head, 0, kIndexRoom);
    const QByteArray design = textBlock(head, kDesignOffset - kIndexOffset, kDesignRoom);
    if (!isText(index) || !isText(design))
        return fail(QStringLiteral("not a screensaver container (no text at %1 and %2)")
                        .arg(kIndexOffset)
                        .arg(kDesignOffset));
    m_index = TDesignList::fromBytes(index);
    m_design = TDesignList::fromBytes(design);
    // Every design list starts with this line; a file without it is no
    // container, one that has it but lacks a later line is a damaged one.
    if (m_design.count() == 0 ||
        !m_design.lines().front().startsWith(QLatin1String("NoneScr="), Qt::CaseInsensitive))
        return fail(
            QStringLiteral("not a screensaver container (no design at %1)").arg(kDesignOffset));
    for (const char* key :
         {"VideoScr", "ImageScr", "MaskLoaded", "BgEnabled", "AudioEnabled", "ElipseEnabled"}) {
        if (!m_design.hasKey(QLatin1String(key)))
            return damaged(
                QStringLiteral("the design block has no %1 line").arg(QLatin1String(key)));
    }

    TDesignModel& m = m_model;
    const TDesignList& d = m_design;
    try {
        readDesignList(d, m);
    } catch (const TError& e) {
        return damaged(QStringLiteral("the design block holds a bad value: %1").arg(e.message()));
    }

    m_wizard = d.value(QLatin1String(container::kPersonalisedKey)) == QLatin1String("true");
    m_texts.clear();
    for (int k = 1; k <= 5; ++k)
        m_texts.append(d.value(QLatin1String(container::kTextStem) + QString::number(k)));

    if (m_wizard && !readPicture(QLatin1String(container::kConfigBitmapKey),
                                 QStringLiteral("the Config bitmap"), &m_config))
        return false;
    if (m.ImageScr) {
        if (!readPicture(QLatin1String(container::kLogoKey), QStringLiteral("the logo"), &m_logo))
            return false;
        if (m.MaskLoaded &&
            !readPicture(QLatin1String(container::kMaskKey), QStringLiteral("the mask"), &m_mask))
            return false;
    }
    m_backgrounds.clear();
    if (m.BgEnabled) {
        for (int i = 0; i < m.BgImgCount; ++i) {
            TEntry e;
            if (!readPicture(QLatin1String(container::kBackgroundStem) + QString::number(i),
                             QStringLiteral("background picture %1").arg(i), &e))
                return false;
            m_backgrounds.push_back(e);
        }
    }
    if (m.VideoScr &&
        !readStream(QLatin1String(container::kVideoLengthKey), QLatin1String(container::kVideoKey),
                    QStringLiteral("the video"), &m_video))
        return false;
    m_tracks.clear();
    if (m.AudioEnabled) {
        for (int j = 0; j < m.AudioNo; ++j) {
            TEntry e;
            if (!readStream(QLatin1String(container::kTrackLengthStem) + QString::number(j),
                            QLatin1String(container::kTrackStem) + QString::number(j),
                            QStringLiteral("sound file %1").arg(j), &e))
                return false;
            m_tracks.push_back(e);
        }
    }
    settlePictureLengths();
    return true;
}

void TContainer::settlePictureLengths()
{
    std::vector<TEntry*> entries = {&m_config, &m_logo, &m_mask, &m_video};
    for (TEntry& e : m_backgrounds)
        entries.push_back(&e);
    for (TEntry& e : m_tracks)
        entries.push_back(&e);
    for (TEntry* e : entries) {
        if (!e->present() || e->length >= 0)
            continue;
        qint64 end = m_size;
        for (const TEntry* other : entries) {
            if (other->present() && other->offset > e->offset)
                end = std::min(end, other->offset);
        }
        e->length = end - e->offset;
    }
}

} // namespace tlm::engine
