#include "distribute/paralleldeflate.h"

#include "distribute/piececompressor.h"
#include "platform/errors.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tlm {

namespace {

constexpr qint64 kPieceSize = qint64(1) << 20;

struct Compressed {
    QByteArray output;
    quint32 crc = 0;
    qint64 length = 0;
    QString error; // why the piece could not be read or compressed
};

} // namespace

// What the compressing threads and the taker share: the next piece to
// claim, the pieces done but not yet taken, and how far ahead of the taker
// the threads may run (held memory).
struct TDeflateStream::Shared {
    DeflateInput input;
    int level = 9;
    qint64 pieces = 0;
    qint64 ahead = 0;
    std::mutex mutex;
    std::condition_variable claimable;
    std::condition_variable done;
    qint64 claimed = 0;
    qint64 taken = 0;
    bool stopping = false;
    std::map<qint64, Compressed> finished;
    std::vector<std::thread> threads;

    void work();
    Compressed compressPiece(TPieceCompressor& compressor, std::vector<char>& buffer, qint64 index);
};

void TDeflateStream::Shared::work()
{
    TPieceCompressor compressor(level);
    std::vector<char> buffer;
    for (;;) {
        qint64 index = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            claimable.wait(
                lock, [this] { return stopping || claimed >= pieces || claimed < taken + ahead; });
            if (stopping || claimed >= pieces)
                return;
            index = claimed++;
        }
        Compressed piece;
        try {
            piece = compressPiece(compressor, buffer, index);
        } catch (const std::exception& e) {
            piece.error = errorMessage(e); // unreadable, or out of memory
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished.emplace(index, std::move(piece));
        }
        done.notify_one();
    }
}

Compressed TDeflateStream::Shared::compressPiece(TPieceCompressor& compressor,
                                                 std::vector<char>& buffer, qint64 index)
{
    Compressed r;
    const qint64 start = index * kPieceSize;
    r.length = std::min(kPieceSize, input.size - start);
    const qint64 dictionary = std::min<qint64>(start, kDeflateWindow);
    buffer.resize(size_t(dictionary + r.length));
    if (!buffer.empty())
        input.read(start - dictionary, buffer.data(), qint64(buffer.size()));
    const char* data = buffer.data() + dictionary;
    r.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data), uInt(r.length)));
    r.output = compressor.compress(data, r.length, dictionary, index + 1 == pieces);
    if (r.output.isEmpty())
        r.error = QStringLiteral("The deflate compressor failed");
    return r;
}

int usableCoreCount()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

TDeflateStream::TDeflateStream(DeflateInput input, int level,
                               std::function<void(qint64 done)> progress)
    : m_shared(std::make_shared<Shared>())
    , m_progress(std::move(progress))
{
    Shared& s = *m_shared;
    s.input = std::move(input);
    s.level = std::clamp(level, 1, 9);
    // An empty input is one empty piece: the stream still needs its end.
    s.pieces = std::max<qint64>(1, (s.input.size + kPieceSize - 1) / kPieceSize);
    // One thread per core and no more: the taker only hands pieces on. A
    // dozen cores already compress far faster than the disk is written.
    const int threads = int(std::min<qint64>(std::min(usableCoreCount(), 12), s.pieces));
    // A piece beyond the threads keeps them busy while the oldest one is
    // taken; more would only hold memory.
    s.ahead = threads + 1;
    for (int i = 0; i < threads; ++i) {
        try {
            s.threads.emplace_back([&s] { s.work(); });
        } catch (const std::system_error&) {
            // Fewer threads only take longer; none cannot compress at all.
            if (s.threads.empty())
                throw;
            break;
        }
    }
}

TDeflateStream::~TDeflateStream()
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopping = true;
    }
    m_shared->claimable.notify_all();
    for (std::thread& t : m_shared->threads)
        t.join();
}

QByteArray TDeflateStream::next()
{
    Shared& s = *m_shared;
    if (m_ended)
        return {};
    Compressed r;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.done.wait(lock, [&s] { return s.finished.count(s.taken) > 0; });
        auto it = s.finished.find(s.taken);
        r = std::move(it->second);
        s.finished.erase(it);
        ++s.taken;
    }
    s.claimable.notify_all();
    if (!r.error.isEmpty())
        throw TError(r.error);
    m_crc = quint32(crc32_combine(uLong(m_crc), uLong(r.crc), z_off_t(r.length)));
    m_size += r.length;
    m_compressedSize += r.output.size();
    m_ended = s.taken == s.pieces;
    if (m_progress)
        m_progress(m_size);
    return std::move(r.output);
}

DeflateInput fileInput(const QString& path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throwCannotOpen(path);
    DeflateInput input;
    input.size = file->size();
    input.read = [file, path](qint64 offset, char* to, qint64 length) {
        qint64 got = 0;
#ifdef Q_OS_UNIX
        // pread leaves the file's position alone: every thread reads at once.
        while (got < length) {
            const ssize_t n =
                ::pread(file->handle(), to + got, size_t(length - got), off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
#else
        static std::mutex positionHeld;
        std::lock_guard<std::mutex> lock(positionHeld);
        if (file->seek(offset))
            got = file->read(to, length);
#endif
        if (got != length)
            throw TError(QStringLiteral("Cannot read file %1").arg(path));
    };
    return input;
}

namespace {
DeflatedFile drain(TDeflateStream& stream)
{
    DeflatedFile result;
    while (!stream.atEnd())
        result.pieces.push_back(stream.next());
    result.size = stream.size();
    result.compressedSize = stream.compressedSize();
    result.crc = stream.crc();
    return result;
}
} // namespace

DeflatedFile deflateFile(const QString& path, int level,
                         const std::function<void(qint64 done)>& progress)
{
    TDeflateStream stream(fileInput(path), level, progress);
    return drain(stream);
}

DeflatedFile deflateBytes(const QByteArray& bytes, int level)
{
    DeflateInput input;
    input.size = bytes.size();
    input.read = [bytes](qint64 offset, char* to, qint64 length) {
        std::memcpy(to, bytes.constData() + offset, size_t(length));
    };
    TDeflateStream stream(std::move(input), level);
    return drain(stream);
}

} // namespace tlm
