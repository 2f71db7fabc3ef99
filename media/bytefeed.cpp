/*
 * Serves one range of a file, or a block of memory, to a GStreamer appsrc. The constructor fixes
 * the range and read() maps positions within it to the file or the memory. After attach(), appsrc
 * calls back: seekData sets the current position, and needData reads from there, pushes a buffer
 * and moves the position on.
 */
#include "media/bytefeed.h"

#include "platform/errors.h"

#include <gst/app/gstappsrc.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tlm {

namespace {
// The size of a read when the request names none.
constexpr qint64 kDefaultChunk = 64 * 1024;
} // namespace

// Gives text for messages, such as "a.scr (500 bytes at 550000)" for a range; a negative length
// means the rest of the file, so the path alone is enough.
QString TMediaSource::describe() const
{
    if (path.isEmpty())
        return QStringLiteral("the data in memory");
    if (length < 0)
        return path;
    return QStringLiteral("%1 (%2 bytes at %3)").arg(path).arg(length).arg(offset);
}

TByteFeed::TByteFeed(const TMediaSource& source)
{
    // Memory is served whole, without regard to the source's offset and length. The descriptor
    // stays at -1, which is how read() tells the two cases apart.
    if (source.path.isEmpty()) {
        m_bytes = source.bytes;
        m_length = m_bytes.size();
        return;
    }
    const QFileInfo info(source.path);
    if (!info.exists())
        throw TError(QStringLiteral("%1: no such file").arg(source.path));
    if (!info.isFile())
        throw TError(QStringLiteral("%1: not a plain file").arg(source.path));
    const QByteArray name = QFile::encodeName(source.path);
    m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        throw TError(QStringLiteral("%1: %2").arg(source.path,
                                                  QString::fromLocal8Bit(std::strerror(errno))));
    const qint64 fileSize = info.size();
    m_offset = std::max<qint64>(0, source.offset);
    // With a file of 1000 bytes, offset 600 and no length given, the range is 400 bytes.
    m_length = source.length < 0 ? fileSize - m_offset : source.length;
    // Comparing with the remainder avoids adding offset and length, which could overflow. The
    // descriptor is closed here because the destructor does not run when a constructor throws.
    if (m_offset > fileSize || m_length < 0 || m_length > fileSize - m_offset) {
        ::close(m_fd);
        m_fd = -1;
        throw TError(QStringLiteral("%1: the file no longer holds %2 bytes at %3")
                         .arg(source.path)
                         .arg(source.length)
                         .arg(m_offset));
    }
}

TByteFeed::~TByteFeed()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 TByteFeed::read(qint64 position, char* out, qint64 count) const
{
    if (position < 0 || position >= m_length || count <= 0)
        return 0;
    // With a length of 100, 20 bytes asked for at 90 become 10.
    count = std::min(count, m_length - position);
    if (m_fd < 0) {
        std::memcpy(out, m_bytes.constData() + position, size_t(count));
        return count;
    }
    qint64 done = 0;
    // pread may deliver less than asked, so the loop goes on until the count is met. It leaves the
    // descriptor's own position alone, so reads do not depend on one another.
    while (done < count) {
        const ssize_t n =
            ::pread(m_fd, out + done, size_t(count - done), off_t(m_offset + position + done));
        if (n < 0 && errno == EINTR)
            continue;
        // An error or the end of the file returns the bytes gathered so far.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

// Has to run before the pipeline starts, so that appsrc knows the size and can seek from the
// outset. Positions are in bytes, matching read(). The callbacks receive this object as a bare
// pointer.
void TByteFeed::attach(GstElement* appsrc)
{
    auto* src = GST_APP_SRC(appsrc);
    gst_app_src_set_stream_type(src, GST_APP_STREAM_TYPE_RANDOM_ACCESS);
    gst_app_src_set_size(src, m_length);
    g_object_set(appsrc, "format", GST_FORMAT_BYTES, nullptr);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc* s, guint length, gpointer self) {
        needData(GST_ELEMENT(s), length, self);
    };
    callbacks.seek_data = [](GstAppSrc* s, guint64 offset, gpointer self) -> gboolean {
        return seekData(GST_ELEMENT(s), offset, self);
    };
    gst_app_src_set_callbacks(src, &callbacks, this, nullptr);
}

void TByteFeed::needData(GstElement* appsrc, unsigned length, void* self)
{
    auto* feed = static_cast<TByteFeed*>(self);
    auto* src = GST_APP_SRC(appsrc);
    // Exactly what was asked for: a demuxer reading in pull mode takes the
    // whole buffer as the chunk it asked for.
    const qint64 want = length > 0 ? qint64(length) : kDefaultChunk;
    // A position at the end of the range is answered with end of stream, not an empty buffer.
    const qint64 left = feed->m_length - feed->m_position;
    if (left <= 0) {
        gst_app_src_end_of_stream(src);
        return;
    }
    const qint64 count = std::min(want, left);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(count), nullptr);
    GstMapInfo map;
    qint64 got = 0;
    if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        got = feed->read(feed->m_position, reinterpret_cast<char*>(map.data), count);
        gst_buffer_unmap(buffer, &map);
    }
    if (got <= 0) {
        // The file was cut short while playing: the stream ends here.
        gst_buffer_unref(buffer);
        gst_app_src_end_of_stream(src);
        return;
    }
    // Trims the buffer to the bytes that arrived, so that no unfilled memory is passed on as data.
    gst_buffer_set_size(buffer, gssize(got));
    GST_BUFFER_OFFSET(buffer) = guint64(feed->m_position);
    feed->m_position += got;
    gst_app_src_push_buffer(src, buffer);
}

int TByteFeed::seekData(GstElement*, quint64 offset, void* self)
{
    auto* feed = static_cast<TByteFeed*>(self);
    // An offset equal to the length is accepted; the next request then ends the stream.
    if (offset > quint64(feed->m_length))
        return FALSE;
    feed->m_position = qint64(offset);
    return TRUE;
}

} // namespace tlm
