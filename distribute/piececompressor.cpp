#include "distribute/piececompressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tlm {

namespace {

// Noise is looked at in chunks of what one stored block holds.
constexpr qint64 kStoredChunk = 65535;
// Bits per byte above which deflate's codes cannot shrink a chunk by the
// cost of their own tables: only repeated strings could.
constexpr double kStoredBits = 7.99;
// Repeats are words of 4 bytes seen again within deflate's window. Noise
// holds less than one such repeat per chunk by chance; a few more (frame
// headers of a compressed clip, start codes) are what deflate would shorten.
constexpr int kRepeatWord = 4;
constexpr int kRepeatsWorthDeflating = 4;
constexpr int kRepeatHashBits = 16;
// Input between the block ends of short blocks.
constexpr qint64 kShortBlockInput = 8192;
// The start of a piece that tells whether short blocks pay.
constexpr qint64 kSampleInput = 65536;
// Bits per byte above which a sample is taken as noise (compressed video,
// packed data): deflate finds nothing in it whatever its blocks.
constexpr double kNoiseBits = 7.9;

double bitsPerByte(const char* data, qint64 size)
{
    if (size == 0)
        return 0;
    // Four tallies, so that equal bytes in a row do not wait on each other.
    quint32 counts[4][256] = {};
    qint64 i = 0;
    for (; i + 4 <= size; i += 4) {
        ++counts[0][quint8(data[i])];
        ++counts[1][quint8(data[i + 1])];
        ++counts[2][quint8(data[i + 2])];
        ++counts[3][quint8(data[i + 3])];
    }
    for (; i < size; ++i)
        ++counts[0][quint8(data[i])];
    double bits = 0;
    for (int b = 0; b < 256; ++b) {
        const double c = double(counts[0][b]) + counts[1][b] + counts[2][b] + counts[3][b];
        if (c > 0)
            bits -= c * std::log2(c / double(size));
    }
    return bits / double(size);
}

// A stored deflate block of at most 65535 bytes, begun on a byte boundary.
void appendStored(QByteArray& out, qsizetype& written, const char* data, qint64 size, bool final)
{
    char* to = out.data() + written;
    to[0] = final ? 1 : 0;
    to[1] = char(size & 0xff);
    to[2] = char(size >> 8);
    to[3] = char(~size & 0xff);
    to[4] = char((~size >> 8) & 0xff);
    std::memcpy(to + 5, data, size_t(size));
    written += 5 + size;
}

// Feeds `size` bytes to `z` in slices of `blockInput`, each ended as a
// deflate block, the last with `end`. Returns false when zlib fails.
bool feed(z_stream& z, const char* data, qint64 size, qint64 blockInput, int end)
{
    qint64 at = 0;
    do {
        const qint64 n = std::min(size - at, blockInput);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + at));
        z.avail_in = uInt(n);
        at += n;
        const int flush = at < size ? Z_BLOCK : end;
        const int rc = deflate(&z, flush);
        if (flush == Z_FINISH ? rc != Z_STREAM_END : (rc != Z_OK || z.avail_in != 0))
            return false;
    } while (at < size);
    return true;
}

void point(z_stream& z, QByteArray& out)
{
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
}
QByteArray finish(QByteArray& out, bool ok, uLong total)
{
    if (!ok)
        return {};
    out.resize(qsizetype(total));
    return std::move(out);
}

} // namespace

TPieceCompressor::TPieceCompressor(int level)
{
    m_ready = deflateInit2(&m_z, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK;
}

TPieceCompressor::~TPieceCompressor()
{
    if (m_ready)
        deflateEnd(&m_z);
}

QByteArray TPieceCompressor::compress(const char* data, qint64 size, qint64 dictionary, bool last)
{
    if (!m_ready || deflateReset(&m_z) != Z_OK)
        return {};
    if (dictionary > 0)
        deflateSetDictionary(&m_z, reinterpret_cast<const Bytef*>(data - dictionary),
                             uInt(dictionary));
    const int end = last ? Z_FINISH : Z_SYNC_FLUSH;
    const qsizetype bound = qsizetype(deflateBound(&m_z, uLong(size)) + 64 + size / 256);
    QByteArray out(bound, Qt::Uninitialized);
    point(m_z, out);
    // The sample starts the piece the long way; a copy of the state from
    // before it tries it the short way, and the smaller goes on. Noise
    // and samples deflate cannot shrink by a tenth go on the long way.
    const qint64 sample = std::min(size, kSampleInput);
    if (size == 0) {
        const bool ok = feed(m_z, data, size, size, end);
        return finish(out, ok, m_z.total_out);
    }
    if (bitsPerByte(data, sample) >= kNoiseBits)
        return compressNoise(data, size, dictionary, last);
    z_stream shortWay{};
    const bool tried = deflateCopy(&shortWay, &m_z) == Z_OK;
    const int sampleEnd = sample == size ? end : Z_BLOCK;
    bool ok = feed(m_z, data, sample, sample, sampleEnd);
    z_stream* winner = &m_z;
    if (ok && tried && qint64(m_z.total_out) < sample * 9 / 10) {
        QByteArray shortOut(bound, Qt::Uninitialized);
        point(shortWay, shortOut);
        if (feed(shortWay, data, sample, kShortBlockInput, sampleEnd) &&
            shortWay.total_out < m_z.total_out) {
            winner = &shortWay;
            out.swap(shortOut);
        }
    }
    const qint64 blockInput = winner == &m_z ? size : kShortBlockInput;
    if (ok && sample < size)
        ok = feed(*winner, data + sample, size - sample, blockInput, end);
    const uLong total = winner->total_out;
    if (tried)
        deflateEnd(&shortWay);
    return finish(out, ok, total);
}

// Noise: its chunks in which deflate would find neither shorter codes
// nor repeats are stored as they are, as deflate itself would store
// them, without the search; the rest is deflated the long way from the
// 32 KiB before it.
QByteArray TPieceCompressor::compressNoise(const char* data, qint64 size, qint64 dictionary,
                                           bool last)
{
    const char* begin = data - dictionary;
    const qint64 chunks = (size + kStoredChunk - 1) / kStoredChunk;
    QByteArray out(qsizetype(size + size / 64 + 64 * (chunks + 1)), Qt::Uninitialized);
    qsizetype written = 0;
    qint64 at = 0;
    while (at < size) {
        qint64 n = std::min(kStoredChunk, size - at);
        if (storable(begin, data + at, n)) {
            appendStored(out, written, data + at, n, last && at + n == size);
            at += n;
            continue;
        }
        // Deflated chunks run on until a storable one.
        for (qint64 more; at + n < size; n += more) {
            more = std::min(kStoredChunk, size - at - n);
            if (storable(begin, data + at + n, more))
                break;
        }
        const char* run = data + at;
        const qint64 before = std::min<qint64>(run - begin, kDeflateWindow);
        if (deflateReset(&m_z) != Z_OK)
            return {};
        if (before > 0)
            deflateSetDictionary(&m_z, reinterpret_cast<const Bytef*>(run - before), uInt(before));
        m_z.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        m_z.avail_out = uInt(out.size() - written);
        at += n;
        if (!feed(m_z, run, n, n, last && at == size ? Z_FINISH : Z_SYNC_FLUSH))
            return {};
        written += qsizetype(m_z.total_out);
    }
    out.resize(written);
    return out;
}

// Whether `size` bytes at `chunk` have the statistics of noise and repeat
// hardly a word of themselves or of the 32 KiB before them (from `begin`
// on): deflate would store them as they are.
bool TPieceCompressor::storable(const char* begin, const char* chunk, qint64 size)
{
    if (size < kRepeatWord || bitsPerByte(chunk, size) < kStoredBits)
        return false;
    const char* from = chunk - std::min<qint64>(chunk - begin, kDeflateWindow);
    // Each slot holds the last word seen with its hash and where: the words
    // are compared first, so that the search does not branch on which slots
    // are full.
    m_seen.assign(size_t(1) << kRepeatHashBits, Seen{0, -1});
    auto word = [](const char* p) {
        quint32 v;
        std::memcpy(&v, p, kRepeatWord);
        return v;
    };
    auto slot = [this](quint32 v) -> Seen& {
        return m_seen[(v * 2654435761u) >> (32 - kRepeatHashBits)];
    };
    for (const char* p = from; p + kRepeatWord <= chunk; ++p)
        slot(word(p)) = Seen{word(p), qint32(p - from)};
    int repeats = 0;
    for (const char* p = chunk; p + kRepeatWord <= chunk + size; ++p) {
        const quint32 v = word(p);
        Seen& seen = slot(v);
        if (seen.word == v && seen.at >= 0 && p - (from + seen.at) <= kDeflateWindow &&
            ++repeats >= kRepeatsWorthDeflating)
            return false;
        seen = Seen{v, qint32(p - from)};
    }
    return true;
}

} // namespace tlm
