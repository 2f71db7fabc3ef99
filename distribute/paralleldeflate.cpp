#include "distribute/paralleldeflate.h"

#include "platform/errors.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <thread>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace tlm {

namespace {

constexpr qint64 kPieceSize = qint64(1) << 20;
constexpr int kWindow = 32768;
// Input between the block ends of the second try.
constexpr qint64 kShortBlockInput = 8192;
// The start of a piece that is tried both ways first.
constexpr qsizetype kSampleInput = 65536;

struct Piece {
    QByteArray input;
    QByteArray dictionary;
    bool last = false;
};

// The piece as one deflate call (blocks as long as zlib makes them), or cut
// into blocks every `blockInput` bytes.
QByteArray deflatePiece(const Piece& piece, int level, qint64 blockInput)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    if (!piece.dictionary.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(piece.dictionary.constData()),
                             uInt(piece.dictionary.size()));
    const qint64 size = piece.input.size();
    QByteArray out(qsizetype(deflateBound(&z, uLong(size)) + 64 + size / 256), Qt::Uninitialized);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int end = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    bool ok = true;
    qint64 at = 0;
    do {
        const qint64 n = std::min(size - at, blockInput);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.input.constData() + at));
        z.avail_in = uInt(n);
        at += n;
        const int flush = at < size ? Z_BLOCK : end;
        const int rc = deflate(&z, flush);
        ok = flush == Z_FINISH ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    } while (ok && at < size);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return ok ? out : QByteArray();
}

TDeflateStream::Result compress(const Piece& piece, int level)
{
    TDeflateStream::Result r;
    r.length = piece.input.size();
    r.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(piece.input.constData()),
                          uInt(piece.input.size())));
    // The piece's start, compressed both ways, tells whether short blocks
    // pay; the piece is then compressed once, the way that won. Data that
    // does not compress has no statistics worth following.
    qint64 blockInput = std::max<qint64>(r.length, 1);
    Piece sample;
    sample.input = QByteArray::fromRawData(piece.input.constData(),
                                           std::min(piece.input.size(), kSampleInput));
    sample.dictionary = piece.dictionary;
    const QByteArray longSample = deflatePiece(sample, level, sample.input.size());
    if (!longSample.isEmpty() && longSample.size() < sample.input.size() * 9 / 10) {
        const QByteArray shortSample = deflatePiece(sample, level, kShortBlockInput);
        if (!shortSample.isEmpty() && shortSample.size() < longSample.size())
            blockInput = kShortBlockInput;
    }
    r.output = deflatePiece(piece, level, blockInput);
    r.output.squeeze();
    return r;
}

} // namespace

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

TDeflateStream::TDeflateStream(Reader reader, int level, std::function<void(qint64 done)> progress)
    : m_reader(std::move(reader))
    , m_level(std::clamp(level, 1, 9))
    , m_progress(std::move(progress))
{
    // A piece beyond the cores keeps them busy while the oldest piece is
    // handed out; more would only hold memory (up to 3.5 MiB each), and a
    // dozen cores already compress far faster than the disk is written.
    m_window = std::min(usableCoreCount(), 12) + 1;
}

TDeflateStream::~TDeflateStream()
{
    for (auto& f : m_pending)
        if (f.valid())
            f.wait();
}

void TDeflateStream::submit()
{
    auto piece = std::make_shared<Piece>();
    m_inputEnded = !m_reader(piece->input);
    piece->last = m_inputEnded;
    piece->dictionary = m_tail;
    m_tail = piece->input.size() >= kWindow ? piece->input.right(kWindow)
                                            : (m_tail + piece->input).right(kWindow);
    const int level = m_level;
    m_pending.push_back(
        std::async(std::launch::async, [piece, level] { return compress(*piece, level); }));
}

QByteArray TDeflateStream::next()
{
    while (!m_inputEnded && int(m_pending.size()) < m_window)
        submit();
    if (m_pending.empty()) {
        m_ended = true;
        return {};
    }
    Result r = m_pending.front().get();
    m_pending.pop_front();
    if (r.output.isEmpty())
        throw TError(QStringLiteral("The deflate compressor failed"));
    m_crc = quint32(crc32_combine(uLong(m_crc), uLong(r.crc), z_off_t(r.length)));
    m_size += r.length;
    m_compressedSize += r.output.size();
    if (m_inputEnded && m_pending.empty())
        m_ended = true;
    if (m_progress)
        m_progress(m_size);
    return std::move(r.output);
}

TDeflateStream::Reader fileReader(const QString& path)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throwCannotOpen(path);
    const qint64 size = file->size();
    auto read = std::make_shared<qint64>(0);
    return [file, size, read, path](QByteArray& piece) {
        const qint64 n = std::min(kPieceSize, size - *read);
        piece = file->read(n);
        if (piece.size() != n)
            throw TError(QStringLiteral("Cannot read file %1").arg(path));
        *read += n;
        return *read < size;
    };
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
    TDeflateStream stream(fileReader(path), level, progress);
    return drain(stream);
}

DeflatedFile deflateBytes(const QByteArray& bytes, int level)
{
    qint64 at = 0;
    TDeflateStream stream(
        [&bytes, &at](QByteArray& piece) {
            piece = bytes.mid(at, kPieceSize);
            at += piece.size();
            return at < bytes.size();
        },
        level);
    return drain(stream);
}

} // namespace tlm
