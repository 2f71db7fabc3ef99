#include "media/soundheaders.h"

#include "formats/littleendian.h"

#include <algorithm>

namespace tlm {

namespace {
quint32 le32(const QByteArray& b, qsizetype at)
{
    return bytes::le32(b.constData() + at);
}

quint32 be32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Where the first frame starts: after an ID3v2 tag (its size is stored
// seven bits a byte) or at 0.
qsizetype firstFrame(const QByteArray& head)
{
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    qsizetype size = 0;
    for (int i = 6; i < 10; ++i)
        size = size << 7 | (uchar(head[i]) & 0x7f);
    const bool footer = uchar(head[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}
} // namespace

qint64 xingFrameCount(const QByteArray& head)
{
    const qsizetype frame = firstFrame(head);
    if (frame + 4 > head.size() || uchar(head[frame]) != 0xff ||
        (uchar(head[frame + 1]) & 0xe0) != 0xe0)
        return -1;
    // The tag follows the side information, whose size depends on the MPEG
    // version and channel mode; looking through the frame's first bytes
    // finds it whichever they are.
    const qsizetype last = std::min<qsizetype>(head.size() - 12, frame + 4 + 36);
    for (qsizetype at = frame + 4; at <= last; ++at) {
        const QByteArray tag = head.mid(at, 4);
        if (tag != "Xing" && tag != "Info")
            continue;
        const quint32 flags = be32(head, at + 4);
        return (flags & 1) ? qint64(be32(head, at + 8)) : -1;
    }
    return -1;
}

qint64 wavFactDuration(const QByteArray& head)
{
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    qint64 samples = -1;
    quint32 rate = 0;
    for (qint64 at = 12; at + 8 <= head.size();) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = le32(head, at + 4);
        // "fmt ": format tag, channels, then the sample rate.
        if (id == "fmt " && at + 16 <= head.size())
            rate = le32(head, at + 12);
        else if (id == "fact" && size >= 4 && at + 12 <= head.size())
            samples = le32(head, at + 8);
        else if (id == "data")
            break;
        at += 8 + qint64(size) + (size & 1);
    }
    if (samples < 0 || rate == 0)
        return -1;
    return samples * 1000000000LL / rate;
}

} // namespace tlm
