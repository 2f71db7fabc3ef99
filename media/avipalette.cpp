#include "media/avipalette.h"

#include "formats/littleendian.h"

#include "media/bytefeed.h"

#include <QByteArray>

namespace tlm {

namespace {
// A damaged file cannot make the walk go on for ever.
constexpr int kMaxChunks = 1 << 20;

quint32 le32(const QByteArray& b, int at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    return bytes::le32(b.constData() + at);
}

// Sizes come from the file, so a request above 1 MiB returns nothing rather than allocating. The
// result shrinks to what was really read, and callers test its size.
QByteArray readAt(const TByteFeed& feed, qint64 at, qint64 count)
{
    if (count <= 0 || count > (1 << 20))
        return {};
    QByteArray b(int(count), '\0');
    b.resize(int(feed.read(at, b.data(), count)));
    return b;
}

// The state lives here rather than in chunksIn because nested lists share one frame count, one
// palette and one chunk limit.
struct Walk {
    const TByteFeed& feed;
    int chunks = 0;
    int videoStream = -1;
    int streams = 0;
    bool eightBit = false;
    std::array<quint32, 256> palette{};
    qint64 frame = 0;
    bool changed = false;
    std::vector<TPaletteChange> changes = {};

    void readStreamFormat(qint64 at, qint64 size)
    {
        // At most a 40-byte header and 256 colours of four bytes each.
        const QByteArray f = readAt(feed, at, std::min<qint64>(size, 40 + 1024));
        const quint32 headerSize = le32(f, 0);
        const int bits = f.size() >= 16 ? uchar(f[14]) | uchar(f[15]) << 8 : 0;
        eightBit = bits == 8;
        // Zero means the full 256 colours.
        quint32 colours = le32(f, 32);
        if (colours == 0 || colours > 256)
            colours = 256;
        for (quint32 i = 0; i < colours; ++i) {
            const int e = int(headerSize + 4 * i);
            if (e + 4 > f.size())
                break;
            // Stored B, G, R, reserved.
            palette[i] = 0xff000000u | quint32(uchar(f[e + 2])) << 16 |
                         quint32(uchar(f[e + 1])) << 8 | quint32(uchar(f[e]));
        }
    }

    // Overwrites part of the running palette: first 10 and count 3 replace entries 10 to 12, and
    // the others keep their colours. The count is one byte, so 0 stands for 256.
    void applyChange(qint64 at, qint64 size)
    {
        const QByteArray c = readAt(feed, at, std::min<qint64>(size, 4 + 1024));
        if (c.size() < 4)
            return;
        const int first = uchar(c[0]);
        int count = uchar(c[1]);
        if (count == 0)
            count = 256;
        for (int i = 0; i < count && first + i < 256; ++i) {
            const int e = 4 + 4 * i;
            if (e + 4 > c.size())
                break;
            // Stored R, G, B, flags.
            palette[size_t(first + i)] = 0xff000000u | quint32(uchar(c[e])) << 16 |
                                         quint32(uchar(c[e + 1])) << 8 | quint32(uchar(c[e + 2]));
        }
        // The copy waits for the next frame, so several changes ahead of one frame become a single
        // entry.
        changed = true;
    }

    // Two leading digits give the stream, so "01dc" is 1; other ids give -1.
    static int streamOf(const QByteArray& id)
    {
        if (id.size() < 2 || id[0] < '0' || id[0] > '9' || id[1] < '0' || id[1] > '9')
            return -1;
        return (id[0] - '0') * 10 + (id[1] - '0');
    }

    // The chunks between `begin` and `end`; `list` is the enclosing list's type.
    void chunksIn(qint64 begin, qint64 end, const QByteArray& list)
    {
        qint64 at = begin;
        while (at + 8 <= end && ++chunks < kMaxChunks) {
            const QByteArray head = readAt(feed, at, 12);
            if (head.size() < 8)
                return;
            const QByteArray id = head.left(4);
            const qint64 size = le32(head, 4);
            const qint64 data = at + 8;
            // A chunk claiming more than its list holds ends that list; what was gathered before
            // it stays.
            if (size > end - data)
                return;
            if (id == "LIST" && head.size() == 12) {
                chunksIn(data + 4, data + size, head.mid(8, 4));
            } else if (list == "strl" && id == "strh") {
                if (readAt(feed, data, 4) == "vids" && videoStream < 0)
                    videoStream = streams;
                ++streams;
            } else if (list == "strl" && id == "strf") {
                // The format chunk follows its stream's header, which has already raised the
                // count, hence the minus one.
                if (videoStream == streams - 1 && videoStream >= 0)
                    readStreamFormat(data, size);
            } else if ((list == "movi" || list == "rec ") && streamOf(id) == videoStream &&
                       videoStream >= 0) {
                const QByteArray kind = id.mid(2, 2);
                if (kind == "pc") {
                    applyChange(data, size);
                } else if (kind == "db" || kind == "dc") {
                    if (changed) {
                        changes.push_back({frame, palette});
                        changed = false;
                    }
                    // Empty frame chunks count too, which keeps later frame numbers in step.
                    ++frame;
                }
            }
            // Chunks are padded to even length: a size of 5 moves on by 8 + 5 + 1 = 14.
            at = data + size + (size & 1);
        }
    }
};
} // namespace

std::vector<TPaletteChange> readAviPaletteChanges(const TByteFeed& feed)
{
    const QByteArray head = readAt(feed, 0, 12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "AVI ")
        return {};
    Walk walk{feed};
    // The RIFF size counts from byte 8; the file's real size caps it.
    walk.chunksIn(12, std::min<qint64>(feed.size(), 8 + qint64(le32(head, 4))), "AVI ");
    if (!walk.eightBit)
        return {};
    return walk.changes;
}

} // namespace tlm
