#pragma once

#include "media/mediasource.h"

#include <QByteArray>

typedef struct _GstElement GstElement;

namespace tlm {

// The bytes of one source handed to an appsrc in random-access mode: each
// request is read at the source's offset plus the position asked for and
// never beyond the source's length, so a clip is played from inside its
// container without a copy.
class TByteFeed {
public:
    // Opens the source; raises TError when the file is missing, not a plain
    // file (a named pipe would wait for a writer) or shorter than the range.
    explicit TByteFeed(const TMediaSource& source);
    ~TByteFeed();
    TByteFeed(const TByteFeed&) = delete;
    TByteFeed& operator=(const TByteFeed&) = delete;

    qint64 size() const { return m_length; }
    // Up to `count` bytes at `position` of the range; fewer at its end.
    qint64 read(qint64 position, char* out, qint64 count) const;
    // Configures `appsrc` to read from this feed, which outlives it.
    void attach(GstElement* appsrc);

private:
    static void needData(GstElement* appsrc, unsigned length, void* self);
    static int seekData(GstElement* appsrc, quint64 offset, void* self);

    int m_fd = -1;
    qint64 m_offset = 0;
    qint64 m_length = 0;
    QByteArray m_bytes;
    qint64 m_position = 0; // touched by the streaming thread only
};

} // namespace tlm
