#include "engine/containerreader.h"

#include "design/designlistreader.h"
#include "formats/containerkeys.h"
#include "formats/designkeys.h"
#include "platform/errors.h"
#include "platform/regularfile.h"
#include "scenecore/containerindex.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace tlm::engine {

namespace {

// Index and design text: bytes up to the first zero within the room.
QByteArray textBlock(const QByteArray& bytes, qint64 offset, qint64 room)
{
    // mid() clips to the bytes there are, so a short file gives a short or empty block instead of
    // an error.
    const QByteArray block = bytes.mid(offset, room);
    const qsizetype zero = block.indexOf('\0');
    return zero < 0 ? block : block.left(zero);
}

// Text lines only: a block holding other control bytes is no text of ours.
bool isText(const QByteArray& block)
{
    for (const char c : block) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative
        // and non-ASCII text would be refused.
        const uchar u = uchar(c);
        if (u < 0x20 && u != '\r' && u != '\n' && u != '\t')
            return false;
    }
    return true;
}

} // namespace

// Returns false so that a caller can store the message and leave in one statement. The path is put
// in front only when there is one.
bool TContainer::fail(const QString& cause)
{
    m_error = m_path.isEmpty() ? cause : QStringLiteral("%1: %2").arg(m_path, cause);
    return false;
}

// For files already recognised as containers; a file that is none is reported through fail()
// directly.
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
        // Something that exists but is no plain file gets the "not a container" message; a missing
        // or unreadable file gets "cannot open".
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            return fail(QStringLiteral("not a screensaver container: %1").arg(why));
        return fail(QStringLiteral("cannot open: %1").arg(why));
    }
    // Taken once: the bounds checks compare with this size, even if the file changes later.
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
    // With exactly kDesignOffset bytes the file ends just before the design's first byte, hence
    // "<=".
    if (m_size <= kDesignOffset)
        return fail(QStringLiteral("not a screensaver container (%1 bytes, too short to hold a "
                                   "design at %2)")
                        .arg(m_size)
                        .arg(kDesignOffset));
    return parse();
}

QByteArray TContainer::read(qint64 offset, qint64 length) const
{
    // Written as a subtraction because offset + length could overflow; offset is known to be
    // within m_size by then. With 100 bytes and offset 90, length 10 passes and 11 is refused.
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
        return {};
    if (m_inMemory)
        return m_memory.mid(offset, length);
    // Bytes in memory returned above without the lock, as they have no shared file position to
    // protect.
    const QMutexLocker lock(&m_fileLock);
    if (!m_file.seek(offset))
        return {};
    QByteArray b = m_file.read(length);
    // A partial read becomes an empty array, so callers have one failure to test for. A
    // zero-length read is empty too and cannot be told from it.
    return b.size() == length ? b : QByteArray();
}

QByteArray TContainer::bytes(const TEntry& entry) const
{
    // An entry that parse() did not fill still has offset -1 and yields no bytes.
    return entry.present() ? read(entry.offset, entry.length) : QByteArray();
}

namespace {

// The container's bytes as the screen core's reader reads them.
class TContainerBytes : public scene::TByteSource {
public:
    TContainerBytes(qint64 size, std::function<QByteArray(qint64, qint64)> read)
        : m_size(size)
        , m_read(std::move(read))
    {
    }
    long long size() const override { return m_size; }
    bool read(long long offset, long long length, std::string* out) const override
    {
        const QByteArray b = m_read(offset, length);
        if (b.size() != length)
            return false;
        out->assign(b.constData(), size_t(b.size()));
        return true;
    }

private:
    qint64 m_size;
    std::function<QByteArray(qint64, qint64)> m_read;
};

TEntry entryOf(const scene::TEntryPos& e)
{
    return TEntry{e.offset, e.length};
}

} // namespace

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
        !m_design.lines().front().startsWith(QLatin1String(designlist::kNoneScr) + '=',
                                             Qt::CaseInsensitive))
        return fail(
            QStringLiteral("not a screensaver container (no design at %1)").arg(kDesignOffset));
    for (const char* key : designlist::kRequiredFlags) {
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

    // Where every entry lies: the screen core's reader, which the Windows
    // engine and the setup programs use too.
    const TContainerBytes file(m_size, [this](qint64 at, qint64 n) { return read(at, n); });
    scene::TSceneDesign scene;
    std::string error;
    if (!scene::readContainer(file, &scene, &error))
        return fail(QString::fromStdString(error));
    m_config = entryOf(scene.configBitmap);
    m_logo = entryOf(scene.logo);
    m_mask = entryOf(scene.mask);
    m_backgrounds.clear();
    for (const scene::TEntryPos& e : scene.backgroundEntries)
        m_backgrounds.push_back(entryOf(e));
    m_video = entryOf(scene.video);
    m_tracks.clear();
    for (const scene::TEntryPos& e : scene.trackEntries)
        m_tracks.push_back(entryOf(e));
    return true;
}

} // namespace tlm::engine
