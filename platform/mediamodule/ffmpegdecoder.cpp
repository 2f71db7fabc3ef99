#include "platform/mediamodule/ffmpegdecoder.h"

#include "platform/errors.h"
#include "platform/mediamodule/ffmpeginput.h"

#include <QDir>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tlm {

namespace {

[[noreturn]] void raise(const QString& path, const QString& message)
{
    throw TError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), message));
}

} // namespace

// Holds the FFmpeg objects of one clip; a null format means that none is open.
struct TFfmpegDecoder::Private {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1000};
    // Subtracted from stream timestamps, so playing time counts from the clip's start.
    qint64 startPts = 0;
    double rate = 25.0;
    qint64 length = 0;
    // Frames converted since open() or rewind(); gives the time of a frame that has no timestamp.
    qint64 decodedCount = 0;
    // Set when no more packets are to be read, though the decoder may still hold frames.
    bool drained = false;
    bool lastFullRange = false;
    // The demuxer attaches the opening palette only to the first packet it
    // reads. After a rewind the decoder would keep the palette it last had
    // (the last palette change of the clip), so the opening one goes along
    // with the first packet again.
    QByteArray palette;
    bool reattachPalette = false;
    // First frame, decoded by open() and handed out by the first next().
    TVideoFrame first;
    bool haveFirst = false;
    // Separate from haveFirst, because the stored frame outlives its first delivery and may be
    // needed after a rewind.
    bool firstIsNext = false;
    QSize firstTarget;

    // Works from a half-built state, since the FFmpeg free functions accept null.
    // sws_freeContext() doesn't clear the pointer, so that is done by hand.
    void release()
    {
        sws_freeContext(sws);
        sws = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        stream = -1;
        palette.clear();
        reattachPalette = false;
        haveFirst = firstIsNext = false;
        first = {};
        decodedCount = 0;
        drained = false;
    }

    // Sends packets until the decoder gives a frame; false at the end or on a
    // read error.
    bool decodeOne()
    {
        for (;;) {
            // Asks for a frame before reading on, because the decoder may still have one ready
            // from earlier packets.
            int r = avcodec_receive_frame(codec, frame);
            if (r == 0)
                return true;
            if (r == AVERROR_EOF)
                return false;
            if (r != AVERROR(EAGAIN))
                return false;
            // After a rewind that couldn't seek, the flushed decoder asks for input; stopping here
            // keeps it from reading on from the old position.
            if (drained)
                return false;
            r = av_read_frame(format, packet);
            if (r < 0) {
                drained = true;
                // A null packet starts draining: the decoder gives out its delayed frames before
                // it reports the end.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index != stream) {
                av_packet_unref(packet);
                continue;
            }
            size_t size = 0;
            const uint8_t* side = av_packet_get_side_data(packet, AV_PKT_DATA_PALETTE, &size);
            if (side && size > 0) {
                // The clip's opening palette; later changes come again with
                // their packets after a rewind.
                if (palette.isEmpty())
                    palette = QByteArray(reinterpret_cast<const char*>(side), int(size));
                // This packet brings its own palette, which the saved one must not displace.
                reattachPalette = false;
            } else if (reattachPalette && !palette.isEmpty()) {
                if (uint8_t* add = av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE,
                                                           size_t(palette.size())))
                    std::memcpy(add, palette.constData(), size_t(palette.size()));
                reattachPalette = false;
            }
            // A damaged packet is skipped; the stream goes on.
            avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }

    // Scales the current AVFrame to the target, or keeps its own size when the target is empty. On
    // failure `out` and the frame count stay unchanged.
    bool convert(TVideoFrame& out, QSize target)
    {
        const int w = frame->width;
        const int h = frame->height;
        if (w <= 0 || h <= 0)
            return false;
        if (target.width() <= 0 || target.height() <= 0)
            target = QSize(w, h);
        // The JPEG formats are the plain YUV ones at full range; naming them so
        // keeps the scaler from warning on every frame.
        AVPixelFormat source = AVPixelFormat(frame->format);
        bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
        switch (source) {
        case AV_PIX_FMT_YUVJ420P:
            source = AV_PIX_FMT_YUV420P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ422P:
            source = AV_PIX_FMT_YUV422P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ444P:
            source = AV_PIX_FMT_YUV444P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ440P:
            source = AV_PIX_FMT_YUV440P;
            fullRange = true;
            break;
        default:
            break;
        }
        SwsContext* previous = sws;
        // Reuses the scaler while sizes and formats stay the same; otherwise FFmpeg frees it and
        // makes another.
        sws = sws_getCachedContext(
            sws, w, h, source, target.width(), target.height(), AV_PIX_FMT_BGRA,
            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (!sws)
            return false;
        if (sws != previous || fullRange != lastFullRange) {
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            // The source range follows the frame and the output is full range. Brightness 0 with
            // contrast and saturation 1 << 16, which is 1.0 in 16.16 fixed point, leaves the
            // picture unadjusted.
            sws_setColorspaceDetails(sws, coefficients, fullRange ? 1 : 0, coefficients, 1, 0,
                                     1 << 16, 1 << 16);
            lastFullRange = fullRange;
        }
        // RGB32 pixels lie in little-endian memory as B, G, R, A, matching the scaler's output
        // format.
        QImage image(target, QImage::Format_RGB32);
        if (image.isNull())
            return false;
        uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
        int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
        qint64 pts = frame->best_effort_timestamp;
        // Without a timestamp the count decides: at 25 frames a second the third frame has count 2
        // and gets 80 ms. Otherwise, with time base 1/25 and start 10, timestamp 60 gives 50
        // units, or 2000 ms.
        if (pts == AV_NOPTS_VALUE)
            out.ptsMs = qint64(decodedCount * 1000.0 / rate);
        else
            out.ptsMs = av_rescale_q(pts - startPts, timeBase, AVRational{1, 1000});
        out.image = std::move(image);
        ++decodedCount;
        return true;
    }
};

TFfmpegDecoder::TFfmpegDecoder()
    : d(std::make_unique<Private>())
{
}

TFfmpegDecoder::~TFfmpegDecoder()
{
    // Private has no destructor, so the FFmpeg objects must be freed here.
    d->release();
}

void TFfmpegDecoder::open(const QString& path)
{
    // Closing first means that a failed open() leaves no earlier clip open.
    close();
    const QFileInfo info(path);
    if (info.isDir())
        raise(path, avErrorText(AVERROR(EISDIR)));
    if (!info.exists())
        raise(path, avErrorText(AVERROR(ENOENT)));
    // Only a plain file: opening a named pipe would wait for a writer that may
    // never come, and a design can name any path.
    if (!info.isFile())
        raise(path, avErrorText(AVERROR(EINVAL)));

    // Failures reach the caller as errors; the library need not print them.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);

    int r = openLocalInput(&d->format, info);
    if (r < 0) {
        // This failure is raised outside the try block, so the pointer is cleared here to keep
        // isOpen() false.
        d->format = nullptr;
        raise(path, avErrorText(r));
    }
    try {
        r = avformat_find_stream_info(d->format, nullptr);
        if (r < 0)
            raise(path, avErrorText(r));
        const AVCodec* decoder = nullptr;
        // Returns the stream index, or a negative error, and also fills in the decoder.
        r = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (r < 0)
            raise(path, avErrorText(r));
        d->stream = r;
        AVStream* st = d->format->streams[r];
        if (!decoder)
            raise(path, avErrorText(AVERROR_DECODER_NOT_FOUND));
        d->codec = avcodec_alloc_context3(decoder);
        if (!d->codec)
            raise(path, avErrorText(AVERROR(ENOMEM)));
        r = avcodec_parameters_to_context(d->codec, st->codecpar);
        if (r < 0)
            raise(path, avErrorText(r));
        // Frame threading would hold back several frames before giving out the first.
        d->codec->thread_count = 1;
        r = avcodec_open2(d->codec, decoder, nullptr);
        if (r < 0)
            raise(path, avErrorText(r));
        d->packet = av_packet_alloc();
        d->frame = av_frame_alloc();
        if (!d->packet || !d->frame)
            raise(path, avErrorText(AVERROR(ENOMEM)));

        d->timeBase = st->time_base;
        d->startPts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        const AVRational guessed = av_guess_frame_rate(d->format, st, nullptr);
        // An unknown rate becomes 25, as does one above 1000, whose frames would last less than a
        // millisecond.
        d->rate = guessed.num > 0 && guessed.den > 0 ? av_q2d(guessed) : 25.0;
        if (d->rate <= 0 || d->rate > 1000)
            d->rate = 25.0;
        // Takes the first known length: the stream's, the container's, then one from the frame
        // count. Container time is in microseconds, so 5000000 gives 5000 ms; 250 frames at 25 a
        // second give 10000 ms.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            d->length = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
        else if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
            d->length = d->format->duration / (AV_TIME_BASE / 1000);
        else if (st->nb_frames > 0)
            d->length = qint64(st->nb_frames * 1000.0 / d->rate);
        else
            d->length = 0;

        // Decoding here makes a clip without a usable picture fail in open() instead of during
        // playback.
        if (!d->decodeOne() || !d->convert(d->first, {}))
            raise(path, avErrorText(AVERROR_INVALIDDATA));
        d->haveFirst = true;
        d->firstIsNext = true;
        d->firstTarget = d->first.image.size();
        // The length covers at least the first frame: one at 0 ms and 25 frames a second gives 40
        // ms or more.
        if (d->length < d->first.ptsMs + frameDurationMs())
            d->length = d->first.ptsMs + frameDurationMs();
    } catch (...) {
        d->release();
        throw;
    }
}

void TFfmpegDecoder::close()
{
    d->release();
}

bool TFfmpegDecoder::isOpen() const
{
    return d->format != nullptr;
}

// Returns false when no clip is open, at the end, or when decoding or conversion fails.
bool TFfmpegDecoder::next(TVideoFrame& frame, QSize target)
{
    if (!isOpen())
        return false;
    if (d->firstIsNext) {
        d->firstIsNext = false;
        if (target.isEmpty() || target == d->firstTarget) {
            frame = d->first;
            return true;
        }
        // The first frame is still in d->frame only right after open().
        if (d->decodedCount == 1 && d->frame->width > 0) {
            // convert() counts this frame again; without the step back, a first frame lacking a
            // timestamp would get the second one's time.
            --d->decodedCount;
            return d->convert(frame, target);
        }
        // Reached after a rewind that couldn't seek, when the AVFrame may hold a later picture, so
        // the stored image is scaled instead.
        frame.image =
            d->first.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        frame.ptsMs = d->first.ptsMs;
        return true;
    }
    if (!d->decodeOne())
        return false;
    return d->convert(frame, target);
}

void TFfmpegDecoder::rewind()
{
    if (!isOpen())
        return;
    // Flushing drops frames from the old position and ends draining, so the decoder takes packets
    // again.
    avcodec_flush_buffers(d->codec);
    d->drained = false;
    d->decodedCount = 0;
    // Seeks to a key frame at or before the start; if that fails, the next call tries for time 0
    // or earlier without naming a stream.
    int r = av_seek_frame(d->format, d->stream, d->startPts, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(d->format, -1, INT64_MIN, 0, 0, 0);
    d->reattachPalette = true;
    // Where seeking is impossible the first frame still starts the clip over.
    d->firstIsNext = r < 0 && d->haveFirst;
    // Nothing is read from the old position, so the stored first frame is followed by the end of
    // the clip.
    if (r < 0)
        d->drained = true;
}

QSize TFfmpegDecoder::frameSize() const
{
    return d->haveFirst ? d->first.image.size() : QSize();
}

double TFfmpegDecoder::frameRate() const
{
    return d->rate;
}

qint64 TFfmpegDecoder::frameDurationMs() const
{
    // Rounds to the nearest millisecond, at least 1: 25 frames a second give 40, and 23.976 give
    // 42.
    return qMax<qint64>(1, qint64(1000.0 / d->rate + 0.5));
}

qint64 TFfmpegDecoder::lengthMs() const
{
    return isOpen() ? d->length : 0;
}

QString TFfmpegDecoder::codecName() const
{
    return d->codec && d->codec->codec ? QString::fromLatin1(d->codec->codec->name) : QString();
}

} // namespace tlm
