#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <future>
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

// Compresses with zlib at `level` in pieces of 1 MiB on the cores this
// process may use, handing out the stream piece by piece in order while
// later pieces are still being compressed; only a few pieces are held at a
// time. Each piece starts from the previous piece's last 32 KiB as its
// dictionary and ends with a sync flush, so the pieces join into one stream
// that any inflater reads. A piece that compresses well is also tried with
// deflate blocks cut every 8 KiB of input when its first 64 KiB gain from
// that, and the smaller result is kept: short blocks follow pictures'
// changing statistics better, long ones suit sound.
class TDeflateStream {
public:
    // Fills the buffer with the next input piece (at most 1 MiB) and returns
    // whether more input follows; raises TError when it cannot read.
    using Reader = std::function<bool(QByteArray& piece)>;

    TDeflateStream(Reader reader, int level, std::function<void(qint64 done)> progress = {});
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

    struct Result {
        QByteArray output;
        quint32 crc = 0;
        qint64 length = 0;
    };

private:
    void submit();

    Reader m_reader;
    int m_level;
    std::function<void(qint64)> m_progress;
    int m_window;
    bool m_inputEnded = false;
    bool m_ended = false;
    QByteArray m_tail;
    std::deque<std::future<Result>> m_pending;
    qint64 m_size = 0;
    qint64 m_compressedSize = 0;
    quint32 m_crc = 0;
};

// The cores this process may run on (taskset, cgroups' cpusets).
int usableCoreCount();

// A reader of the file at `path` in pieces of 1 MiB (opened at once; raises
// "Cannot open file %s" when it cannot be).
TDeflateStream::Reader fileReader(const QString& path);

// Compresses the whole file into memory (see TDeflateStream). `progress` is
// told the bytes of the file done so far, on the calling thread. Raises
// TError when the file cannot be read.
DeflatedFile deflateFile(const QString& path, int level,
                         const std::function<void(qint64 done)>& progress = {});

// The same for bytes in memory (tests, benchmarks).
DeflatedFile deflateBytes(const QByteArray& bytes, int level);

} // namespace tlm
