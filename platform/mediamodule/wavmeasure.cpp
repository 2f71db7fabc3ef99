#include "platform/mediamodule/wavmeasure.h"

#include "platform/errors.h"
#include "platform/mediamodule/ffmpeginput.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <memory>

namespace tlm {

namespace {

[[noreturn]] void fail(const QString& path, const QString& cause)
{
    throw TError(QStringLiteral("Cannot play audio file %1: %2").arg(path, cause));
}

struct InputCloser {
    void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The containers and encodings of the compressed sounds a playlist takes
// (formats/soundbaseline.h names them).
bool isCompressedContainer(const char* name)
{
    for (const char* known : {"mp3", "ogg", "flac", "mov,mp4,m4a,3gp,3g2,mj2", "aac"})
        if (qstrcmp(name, known) == 0)
            return true;
    return false;
}

bool isCompressedEncoding(AVCodecID codec)
{
    return codec == AV_CODEC_ID_MP3 || codec == AV_CODEC_ID_VORBIS || codec == AV_CODEC_ID_OPUS ||
           codec == AV_CODEC_ID_FLAC || codec == AV_CODEC_ID_AAC;
}

qint64 measure(const QString& path, bool compressedToo)
{
    // libavformat would happily open a folder or a device node as a stream.
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, QStringLiteral("the file does not exist"));
    if (!info.isFile())
        fail(path, QStringLiteral("not a file"));

    // Failures reach the caller as errors; the library need not print them.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);

    AVFormatContext* raw = nullptr;
    const int rc = openLocalInput(&raw, info);
    if (rc < 0)
        fail(path, avErrorText(rc));
    std::unique_ptr<AVFormatContext, InputCloser> ctx(raw);
    const bool wav = qstrcmp(ctx->iformat->name, "wav") == 0;
    if (!wav && !(compressedToo && isCompressedContainer(ctx->iformat->name)))
        fail(path, compressedToo ? QStringLiteral("not a sound file of a known kind")
                                 : QStringLiteral("not a WAV file"));
    // Ogg and MP4 read their streams' parameters from the first packets.
    if (!wav) {
        const int found = avformat_find_stream_info(ctx.get(), nullptr);
        if (found < 0)
            fail(path, avErrorText(found));
    }

    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        fail(path, QStringLiteral("no sound in the file"));
    const AVStream* stream = ctx->streams[index];
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_id == AV_CODEC_ID_NONE)
        fail(path, QStringLiteral("unsupported sound encoding"));
    if (!wav && (!isCompressedEncoding(par->codec_id) || !avcodec_find_decoder(par->codec_id)))
        fail(path, QStringLiteral("unsupported sound encoding"));
    if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0)
        fail(path, QStringLiteral("invalid sound format"));

    // Sum the samples of every packet: the header's figures are estimates for
    // compressed encodings, and a cut-off file plays only what it holds.
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        fail(path, QStringLiteral("out of memory"));
    qint64 samples = 0;
    for (;;) {
        const int read = av_read_frame(ctx.get(), packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0)
            fail(path, avErrorText(read));
        if (packet->stream_index == index) {
            qint64 frames = packet->duration > 0
                                ? av_rescale_q(packet->duration, stream->time_base,
                                               AVRational{1, par->sample_rate})
                                : av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(par),
                                                               packet->size);
            samples += frames;
        }
        av_packet_unref(packet.get());
    }
    if (!wav && samples <= 0)
        fail(path, QStringLiteral("no sound in the file"));
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        const qint64 declared =
            av_rescale_q(stream->duration, stream->time_base, AVRational{1, par->sample_rate});
        // A "fact" count (the stream's duration) says how much of a padded
        // last block is sound; it never makes a file longer than what it
        // holds.
        if (wav)
            samples = qMin(samples, declared);
        // A compressed file whose header counts more sound than its packets
        // hold (a tenth of a second of slack for encoder padding) was cut
        // off: its players would show a length it never reaches. A length
        // only estimated from the bit rate counts nothing.
        else if (ctx->duration_estimation_method == AVFMT_DURATION_FROM_STREAM &&
                 samples + par->sample_rate / 10 < declared)
            fail(path,
                 QStringLiteral("the file is cut short (it holds %1 of the %2 ms it declares)")
                     .arg((samples * 1000) / par->sample_rate)
                     .arg((declared * 1000) / par->sample_rate));
    }
    return (samples * 1000 + par->sample_rate / 2) / par->sample_rate;
}

} // namespace

qint64 ffmpegMeasureWav(const QString& path)
{
    return measure(path, false);
}

qint64 ffmpegMeasureSound(const QString& path)
{
    return measure(path, true);
}

} // namespace tlm
