#include "distribute/paralleldeflate.h"

#include "platform/errors.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <future>
#include <thread>

namespace tlm {

namespace {

constexpr qint64 kPieceSize = qint64(1) << 20;
constexpr int kWindow = 32768;

struct Piece {
    QByteArray input;
    QByteArray dictionary;
    bool last = false;
};

struct PieceResult {
    QByteArray output;
    quint32 crc = 0;
    qint64 length = 0;
};

QByteArray deflatePiece(const Piece& piece, int level, int memLevel)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    if (!piece.dictionary.isEmpty())
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(piece.dictionary.constData()),
                             uInt(piece.dictionary.size()));
    QByteArray out(qsizetype(deflateBound(&z, uLong(piece.input.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.input.constData()));
    z.avail_in = uInt(piece.input.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, piece.last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool ok = piece.last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return ok ? out : QByteArray();
}

PieceResult compress(const Piece& piece, int level)
{
    PieceResult r;
    r.length = piece.input.size();
    r.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(piece.input.constData()),
                          uInt(piece.input.size())));
    r.output = deflatePiece(piece, level, 9);
    // Data that barely compresses gains nothing from a second try.
    if (!r.output.isEmpty() && r.output.size() < piece.input.size() * 98 / 100) {
        const QByteArray small = deflatePiece(piece, level, 4);
        if (!small.isEmpty() && small.size() < r.output.size())
            r.output = small;
    }
    return r;
}

// Drives the pieces read by `next` through a pool of threads, in order.
template <typename Next>
DeflatedFile run(Next next, int level, const std::function<void(qint64)>& progress)
{
    DeflatedFile result;
    const int threads = int(std::max(1u, std::min(32u, std::thread::hardware_concurrency())));
    QByteArray tail;
    bool done = false;
    while (!done) {
        std::vector<Piece> batch;
        while (!done && int(batch.size()) < threads * 2) {
            Piece p;
            done = !next(p.input);
            p.last = done;
            p.dictionary = tail;
            tail = p.input.size() >= kWindow ? p.input.right(kWindow)
                                             : (tail + p.input).right(kWindow);
            batch.push_back(std::move(p));
        }
        std::vector<std::future<PieceResult>> futures;
        futures.reserve(batch.size());
        for (const Piece& p : batch)
            futures.push_back(std::async(std::launch::async, compress, std::cref(p), level));
        for (auto& f : futures) {
            PieceResult r = f.get();
            if (r.output.isEmpty())
                throw TError(QStringLiteral("The deflate compressor failed"));
            result.crc = quint32(crc32_combine(uLong(result.crc), uLong(r.crc), z_off_t(r.length)));
            result.size += r.length;
            result.compressedSize += r.output.size();
            result.pieces.push_back(std::move(r.output));
            if (progress)
                progress(result.size);
        }
    }
    return result;
}

} // namespace

DeflatedFile deflateFile(const QString& path, int level,
                         const std::function<void(qint64 done)>& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwCannotOpen(path);
    const qint64 size = file.size();
    qint64 read = 0;
    auto next = [&](QByteArray& piece) {
        const qint64 n = std::min(kPieceSize, size - read);
        piece = file.read(n);
        if (piece.size() != n)
            throw TError(QStringLiteral("Cannot read file %1").arg(path));
        read += n;
        return read < size;
    };
    return run(next, std::clamp(level, 1, 9), progress);
}

DeflatedFile deflateBytes(const QByteArray& bytes, int level)
{
    qint64 at = 0;
    auto next = [&](QByteArray& piece) {
        piece = bytes.mid(at, kPieceSize);
        at += piece.size();
        return at < bytes.size();
    };
    return run(next, std::clamp(level, 1, 9), {});
}

} // namespace tlm
