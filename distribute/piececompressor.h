#pragma once

#include <QByteArray>

#include <zlib.h>

#include <vector>

namespace tlm {

// What deflate looks back over: each piece is primed with this much of the
// input before it.
inline constexpr int kDeflateWindow = 32768;

// One compressing thread's zlib state and buffers, kept from piece to
// piece. A piece is compressed as a part of one raw deflate stream: its
// blocks refer to the input before it, and it ends on a byte boundary
// (sync flush) unless it is the last.
class TPieceCompressor {
public:
    explicit TPieceCompressor(int level);
    ~TPieceCompressor();
    TPieceCompressor(const TPieceCompressor&) = delete;
    TPieceCompressor& operator=(const TPieceCompressor&) = delete;

    // Compresses `size` bytes at `data`, preceded in memory by `dictionary`
    // bytes of what came before them; `last` ends the stream. Empty when
    // zlib fails.
    QByteArray compress(const char* data, qint64 size, qint64 dictionary, bool last);

private:
    QByteArray compressNoise(const char* data, qint64 size, qint64 dictionary, bool last);
    bool storable(const char* begin, const char* chunk, qint64 size);

    z_stream m_z{};
    bool m_ready = false;
    struct Seen {
        quint32 word;
        qint32 at; // from the start of the window; -1: nothing yet
    };
    std::vector<Seen> m_seen; // the repeat search's slots
};

} // namespace tlm
