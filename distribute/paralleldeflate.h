#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tlm {

// A file compressed as one raw deflate stream (RFC 1951), ready to be stored
// as a zip entry's data.
struct DeflatedFile {
    std::vector<QByteArray> pieces; // the stream, in order
    qint64 size = 0;                // bytes of the file
    qint64 compressedSize = 0;      // bytes of the stream
    quint32 crc = 0;                // CRC-32 of the file
};

// What is compressed: `size` bytes that `read` copies out from any offset,
// called from several threads at once; it raises TError when it cannot.
struct DeflateInput {
    qint64 size = 0;
    std::function<void(qint64 offset, char* to, qint64 length)> read;
};

// Compresses with zlib at `level` in pieces of 1 MiB on the cores this
// process may use: one thread per core reads its piece and the 32 KiB before
// it, compresses and checksums it, while the caller takes the stream piece
// by piece in order; only a few pieces are held at a time. Each piece starts
// from the previous piece's last 32 KiB as its dictionary and ends with a
// sync flush, so the pieces join into one stream that any inflater reads,
// and their CRCs combine into the file's. A piece that compresses well is
// also tried with deflate blocks cut every 8 KiB of input when its first
// 64 KiB gain from that, and the smaller result is kept: short blocks follow
// pictures' changing statistics better, long ones suit sound. Noise
// (compressed video, packed data) in which deflate would find nothing is
// stored in deflate's stored blocks without the search.
class TDeflateStream {
public:
    TDeflateStream(DeflateInput input, int level, std::function<void(qint64 done)> progress = {});
    ~TDeflateStream();
    TDeflateStream(const TDeflateStream&) = delete;
    TDeflateStream& operator=(const TDeflateStream&) = delete;

    // The next piece of the stream, empty once the stream has ended. Raises
    // TError when the input cannot be read or the compressor fails.
    // `progress` is told the input bytes done so far, on this thread.
    QByteArray next();

    bool atEnd() const { return m_ended; }
    qint64 size() const { return m_size; }                     // input so far
    qint64 compressedSize() const { return m_compressedSize; } // stream so far
    quint32 crc() const { return m_crc; }                      // of the input so far

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    std::function<void(qint64)> m_progress;
    bool m_ended = false;
    qint64 m_size = 0;
    qint64 m_compressedSize = 0;
    quint32 m_crc = 0;
};

// The cores this process may run on (taskset, cgroups' cpusets).
int usableCoreCount();

// The file at `path` as input, read where each piece is compressed (opened
// at once; raises "Cannot open file %s" when it cannot be, and "Cannot read
// file %s" when a piece cannot be read).
DeflateInput fileInput(const QString& path);

// Compresses the whole file into memory (see TDeflateStream). `progress` is
// told the bytes of the file done so far, on the calling thread. Raises
// TError when the file cannot be read.
DeflatedFile deflateFile(const QString& path, int level,
                         const std::function<void(qint64 done)>& progress = {});

// The same for bytes in memory (tests, benchmarks).
DeflatedFile deflateBytes(const QByteArray& bytes, int level);

} // namespace tlm
