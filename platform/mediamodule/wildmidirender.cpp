#include "platform/mediamodule/wildmidirender.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <wildmidi_lib.h>

#include <cstdint>
#include <cstring>

namespace tlm {

namespace {

constexpr qint64 kChunkFrames = 4096;

QString wildMidiError()
{
    const char* text = WildMidi_GetError();
    QString message = text ? QString::fromLocal8Bit(text).trimmed() : QString();
    // Cleared once the text is copied, so that an old error does not turn up in a later report.
    WildMidi_ClearError();
    return message.isEmpty() ? QStringLiteral("unknown error") : message;
}

// WildMIDI keeps one global synthesiser; it is set up on first use and stays
// for the rest of the run (its patches take a moment to load).
void ensureSynthesiser(const QString& path)
{
    static bool ready = false;
    if (ready)
        return;
    const QByteArray config = QByteArrayLiteral(TESSALOOM_WILDMIDI_CONFIG);
    if (!QFileInfo::exists(QString::fromLocal8Bit(config)))
        throw TError(QStringLiteral("Cannot play MIDI file %1: the synthesiser configuration %2 "
                                    "is missing")
                         .arg(path, QString::fromLocal8Bit(config)));
    if (WildMidi_Init(config.constData(), TWildMidiRender::kSampleRate, 0) != 0)
        throw TError(QStringLiteral("Cannot play MIDI file %1: %2").arg(path, wildMidiError()));
    // Set only after success, so a missing configuration or a failed start is tried again with the
    // next file.
    ready = true;
}

QByteArray wavHeader(qint64 frames)
{
    const auto dataSize = quint32(frames * TWildMidiRender::kBytesPerFrame);
    QByteArray h(int(TWildMidiRender::kHeaderSize), '\0');
    char* p = h.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 1000 frames of 4 bytes make 4000 bytes of data
    // and a size of 4036. The constructor's cap on frames keeps this sum within 32 bits.
    qToLittleEndian<quint32>(36 + dataSize, p + 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20); // PCM
    qToLittleEndian<quint16>(2, p + 22);
    qToLittleEndian<quint32>(TWildMidiRender::kSampleRate, p + 24);
    qToLittleEndian<quint32>(TWildMidiRender::kSampleRate * TWildMidiRender::kBytesPerFrame,
                             p + 28);
    qToLittleEndian<quint16>(TWildMidiRender::kBytesPerFrame, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    std::memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(dataSize, p + 40);
    return h;
}

} // namespace

TWildMidiRender::TWildMidiRender(const QString& path, QObject* parent)
    : TMidiStream(parent)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw TError(QStringLiteral("Cannot play MIDI file %1: the file does not exist").arg(path));
    if (!info.isFile())
        throw TError(QStringLiteral("Cannot play MIDI file %1: not a file").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TError(QStringLiteral("Cannot play MIDI file %1: %2").arg(path, file.errorString()));
    m_bytes = file.readAll();
    if (m_bytes.size() < 14)
        throw TError(QStringLiteral("Cannot play MIDI file %1: the file is too short").arg(path));
    ensureSynthesiser(path);
    m_midi = openPiece();
    if (!m_midi)
        throw TError(QStringLiteral("Cannot play MIDI file %1: %2").arg(path, wildMidiError()));
    auto* handle = static_cast<midi*>(m_midi);
    const _WM_Info* details = WildMidi_GetInfo(handle);
    m_frames = details ? qint64(details->approx_total_samples) : 0;
    // The WAV header counts bytes in 32 bits.
    m_frames = qMin<qint64>(m_frames, (0xFFFFFFFFLL - kHeaderSize) / kBytesPerFrame);
    m_header = wavHeader(m_frames);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TWildMidiRender::~TWildMidiRender()
{
    if (m_midi)
        WildMidi_Close(static_cast<midi*>(m_midi));
}

void* TWildMidiRender::openPiece()
{
    return WildMidi_OpenBuffer(reinterpret_cast<uint8_t*>(m_bytes.data()),
                               uint32_t(m_bytes.size()));
}

// Leaves m_chunk as it was, so the caller must render next to bring the cache to `frame`.
void TWildMidiRender::moveTo(qint64 frame)
{
    auto* handle = static_cast<midi*>(m_midi);
    if (frame == 0) {
        // WildMIDI's seek drops the notes that start at the target, so the
        // beginning is reached by loading the piece afresh.
        if (void* fresh = openPiece()) {
            // Closed only once the fresh handle exists: a failed reload still leaves one to seek
            // on.
            WildMidi_Close(handle);
            m_midi = fresh;
        } else {
            unsigned long target = 0;
            WildMidi_FastSeek(handle, &target);
        }
    } else {
        unsigned long target = static_cast<unsigned long>(frame);
        WildMidi_FastSeek(handle, &target);
    }
    m_nextFrame = frame;
}

bool TWildMidiRender::seek(qint64 pos)
{
    // The end itself is a valid target; a read there returns nothing.
    if (pos < 0 || pos > size())
        return false;
    return QIODevice::seek(pos);
}

void TWildMidiRender::renderChunk()
{
    auto* handle = static_cast<midi*>(m_midi);
    // The last block is shorter: 10000 frames come as 4096, 4096 and 1808. At the end the count is
    // 0, and the empty chunk tells readData() to stop.
    const qint64 count = qMin(kChunkFrames, m_frames - m_nextFrame);
    m_chunk.resize(int(count * kBytesPerFrame));
    m_chunk.fill('\0');
    m_chunkFrame = m_nextFrame;
    qint64 filled = 0;
    // The library may return less than was asked for, so it is called until the block is full.
    while (filled < m_chunk.size()) {
        const int got =
            WildMidi_GetOutput(handle, reinterpret_cast<int8_t*>(m_chunk.data()) + filled,
                               uint32_t(m_chunk.size() - filled));
        if (got <= 0)
            break; // the piece ended before its estimate: silence makes up the rest
        filled += got;
    }
    // Counts the whole block even where silence filled it, so that frames keep matching byte
    // positions.
    m_nextFrame += count;
}

qint64 TWildMidiRender::readData(char* data, qint64 maxSize)
{
    // A local copy, since QIODevice moves its own position only after this returns.
    qint64 pos = this->pos();
    qint64 done = 0;
    if (pos < kHeaderSize) {
        const qint64 n = qMin(maxSize, kHeaderSize - pos);
        std::memcpy(data, m_header.constData() + pos, size_t(n));
        done += n;
        pos += n;
    }
    while (done < maxSize && pos < size()) {
        const qint64 frame = (pos - kHeaderSize) / kBytesPerFrame;
        const qint64 chunkFrames = m_chunk.size() / kBytesPerFrame;
        // An empty chunk covers no frame, so the first read renders. Reading straight on finds
        // `frame` equal to m_nextFrame and needs no seek.
        if (frame < m_chunkFrame || frame >= m_chunkFrame + chunkFrames) {
            if (frame != m_nextFrame)
                moveTo(frame);
            renderChunk();
            if (m_chunk.isEmpty())
                break;
            continue;
        }
        // A read may start inside a frame. With 4-byte frames, sound byte 20002 lies in frame
        // 5000; in a block that starts at frame 4096 its offset is 20002 - 16384 = 3618.
        const qint64 offset = pos - kHeaderSize - m_chunkFrame * kBytesPerFrame;
        const qint64 n = qMin(maxSize - done, qint64(m_chunk.size()) - offset);
        std::memcpy(data + done, m_chunk.constData() + offset, size_t(n));
        done += n;
        pos += n;
    }
    return done;
}

} // namespace tlm
