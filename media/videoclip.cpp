#include "media/videoclip.h"

#include "media/avipalette.h"
#include "media/bytefeed.h"
#include "media/gstsupport.h"
#include "media/pixelratio.h"
#include "platform/errors.h"

#include <QStringList>

#include <gst/app/gstappsink.h>
#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace tlm {

namespace {
// Frames decoded ahead of the clock. At 640 x 480 this is under 8 MB.
constexpr guint kQueueDepth = 6;
constexpr GstClockTime kStuckTimeout = 20 * GST_SECOND;

// Rounds to the nearest millisecond, so 41,666,667 ns gives 42 and not 41. A time GStreamer marks
// as unset gives -1, which peek() tests for.
qint64 toMs(GstClockTime t)
{
    return GST_CLOCK_TIME_IS_VALID(t) ? qint64((t + GST_MSECOND / 2) / GST_MSECOND) : -1;
}

// Puts the palette an 8-bit frame is due to have into its palette plane,
// for clips whose palette changes while they play.
GstPadProbeReturn applyPalette(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    const auto* changes = static_cast<const std::vector<TPaletteChange>*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo vinfo;
    const bool ok = caps && gst_video_info_from_caps(&vinfo, caps) &&
                    GST_VIDEO_INFO_FORMAT(&vinfo) == GST_VIDEO_FORMAT_RGB8P;
    if (caps)
        gst_caps_unref(caps);
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (!ok || !buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    const int n = GST_VIDEO_INFO_FPS_N(&vinfo);
    const int d = GST_VIDEO_INFO_FPS_D(&vinfo);
    if (n <= 0 || d <= 0)
        return GST_PAD_PROBE_OK;
    const qint64 frame =
        std::llround(double(GST_BUFFER_PTS(buffer)) * n / (double(d) * double(GST_SECOND)));
    const TPaletteChange* due = nullptr;
    for (const TPaletteChange& c : *changes) {
        if (c.frame > frame)
            break;
        due = &c;
    }
    if (!due)
        return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstVideoFrame mapped;
    if (gst_video_frame_map(&mapped, &vinfo, buffer, GST_MAP_WRITE)) {
        std::memcpy(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 1), due->palette.data(),
                    sizeof(due->palette));
        gst_video_frame_unmap(&mapped);
    }
    return GST_PAD_PROBE_OK;
}

// The clip's own sound track is never played (the design's sounds are its
// playlist): decodebin hands it out undecoded and it stays unlinked, so no
// audio decoder is needed or run.
gboolean decodeVideoOnly(GstElement*, GstPad*, GstCaps* caps, gpointer)
{
    if (gst_caps_get_size(caps) == 0)
        return TRUE;
    return !g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
}
} // namespace

// Our own words for a clip that does not open, with GStreamer's cause where
// it tells more (a missing plugin is named as it found it missing).
QString openFailure(GstElement* convert, qint64 size, const QString& error)
{
    if (size == 0)
        return QStringLiteral("the file is empty");
    if (error.contains(QLatin1String("(missing plugin:")))
        return error;
    GstPad* in = gst_element_get_static_pad(convert, "sink");
    const bool video = gst_pad_is_linked(in);
    gst_object_unref(in);
    if (!video)
        return QStringLiteral("no video stream in it can be read: the file is damaged or not a "
                              "video");
    return QStringLiteral("its video cannot be decoded (%1)").arg(error);
}

struct TVideoClip::Private {
    std::vector<TPaletteChange> palettes;
    std::unique_ptr<TByteFeed> feed;
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    GstSample* pending = nullptr;
    qint64 pendingPts = 0;
    qint64 lastPts = -1;
    // Decoding stopped on an error after the clip opened: it ends there.
    bool failed = false;
    QSize videoSize;
    QSize frameSize;
    double rate = 25.0;
    // The caps said no rate (MPEG-TS without timing in its stream): it is
    // told by the first two frames.
    bool rateKnown = false;
    qint64 length = 0;

    void release()
    {
        if (pending)
            gst_sample_unref(pending);
        pending = nullptr;
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        pipeline = nullptr;
        sink = nullptr;
        feed.reset();
        palettes.clear();
        lastPts = -1;
        length = 0;
        rate = 25.0;
        rateKnown = false;
        videoSize = frameSize = QSize();
    }
};

TVideoClip::TVideoClip()
    : d(std::make_unique<Private>())
{
}

TVideoClip::~TVideoClip()
{
    // Private holds raw GStreamer pointers and has no destructor of its own, so they are released
    // here.
    d->release();
}

void TVideoClip::open(const TMediaSource& source, QSize frameSize)
{
    close();
    ensureGstreamer();
    d->feed = std::make_unique<TByteFeed>(source);

    GstElement* pipeline = gst_pipeline_new("video");
    const char* const names[] = {"appsrc",    "decodebin",  "videoconvert",
                                 "videoflip", "videoscale", "appsink"};
    GstElement* parts[std::size(names)] = {};
    QStringList missing;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        parts[i] = gst_element_factory_make(names[i], nullptr);
        if (!parts[i])
            missing << QLatin1String(names[i]);
    }
    if (!pipeline || !missing.isEmpty()) {
        for (GstElement* e : parts)
            if (e)
                gst_object_unref(e);
        if (pipeline)
            gst_object_unref(pipeline);
        d->feed.reset();
        // appsrc and appsink come with the base plugins, videoflip with the
        // good ones.
        throw TError(QStringLiteral("%1: GStreamer's %2 not installed")
                         .arg(source.describe(),
                              missing.size() == 1 ? missing.first() + QStringLiteral(" element is")
                                                  : missing.join(QStringLiteral(", ")) +
                                                        QStringLiteral(" elements are")));
    }
    GstElement* src = parts[0];
    GstElement* decode = parts[1];
    GstElement* convert = parts[2];
    GstElement* flip = parts[3];
    GstElement* scale = parts[4];
    GstElement* sink = parts[5];
    d->pipeline = pipeline;
    // A phone's portrait clip is turned upright as its orientation tag says.
    gst_util_set_object_arg(G_OBJECT(flip), "video-direction", "auto");
    // Until a tag turns it, videoflip would copy every frame to turn it by
    // nothing: it sets itself to pass frames through only when its turn
    // changes.
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(flip), TRUE);
    // The frame fills the rectangle it is drawn in, whatever its shape.
    g_object_set(scale, "add-borders", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline), src, decode, convert, flip, scale, sink, nullptr);
    gst_element_link(src, decode);
    gst_element_link_many(convert, flip, scale, sink, nullptr);
    d->feed->attach(src);
    g_signal_connect(decode, "autoplug-continue", G_CALLBACK(decodeVideoOnly), nullptr);
    linkDecodedPad(decode, convert, "video/", true);
    correctNegativePixelRatio(convert);
    d->palettes = readAviPaletteChanges(*d->feed);
    if (!d->palettes.empty()) {
        GstPad* in = gst_element_get_static_pad(convert, "sink");
        gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, applyPalette, &d->palettes, nullptr);
        gst_object_unref(in);
    }

    // BGRA from an opaque clip is 0xffRRGGBB in memory order: RGB32 as is.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", nullptr);
    if (frameSize.isValid() && !frameSize.isEmpty())
        gst_caps_set_simple(caps, "width", G_TYPE_INT, frameSize.width(), "height", G_TYPE_INT,
                            frameSize.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1,
                            nullptr);
    g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", kQueueDepth, "drop", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    d->sink = sink;

    QString error;
    if (!prerollPipeline(pipeline, &error)) {
        const QString cause = openFailure(convert, d->feed->size(), error);
        d->release();
        throw TError(QStringLiteral("%1: %2").arg(source.describe(), cause));
    }

    // Measured after the turn, as the frames come out.
    GstPad* in = gst_element_get_static_pad(scale, "sink");
    if (GstCaps* c = gst_pad_get_current_caps(in)) {
        GstVideoInfo info;
        if (gst_video_info_from_caps(&info, c)) {
            d->videoSize = QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
            if (GST_VIDEO_INFO_FPS_N(&info) > 0 && GST_VIDEO_INFO_FPS_D(&info) > 0) {
                d->rate = double(GST_VIDEO_INFO_FPS_N(&info)) / GST_VIDEO_INFO_FPS_D(&info);
                d->rateKnown = true;
            }
        }
        gst_caps_unref(c);
    }
    gst_object_unref(in);
    if (d->rate <= 0 || d->rate > 1000)
        d->rate = 25.0;
    gint64 duration = 0;
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0)
        d->length = toMs(GstClockTime(duration));

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    qint64 first = 0;
    if (!peek(-1, &first)) {
        const QString cause = QStringLiteral("%1: no frame of it decodes").arg(source.describe());
        d->release();
        throw TError(cause);
    }
    if (d->length < first + frameDurationMs())
        d->length = first + frameDurationMs();
}

void TVideoClip::close()
{
    d->release();
}

bool TVideoClip::isOpen() const
{
    return d->pipeline != nullptr;
}

bool TVideoClip::peek(int waitMs, qint64* ptsMs)
{
    if (!d->pipeline)
        return false;
    if (!d->pending) {
        const GstClockTime wait = waitMs < 0 ? kStuckTimeout : GstClockTime(waitMs) * GST_MSECOND;
        d->pending = gst_app_sink_try_pull_sample(GST_APP_SINK(d->sink), wait);
        if (!d->pending)
            return false;
        GstBuffer* buffer = gst_sample_get_buffer(d->pending);
        qint64 pts = buffer ? toMs(GST_BUFFER_PTS(buffer)) : -1;
        // A frame without a time follows its predecessor.
        if (pts < 0)
            pts = d->lastPts < 0 ? 0 : d->lastPts + frameDurationMs();
        if (!d->rateKnown && d->lastPts >= 0 && pts > d->lastPts) {
            d->rate = 1000.0 / double(pts - d->lastPts);
            d->rateKnown = true;
        }
        d->pendingPts = pts;
        d->lastPts = pts;
        // A container that declares no length (MPEG-TS) tells it as it plays.
        d->length = std::max(d->length, pts + frameDurationMs());
    }
    *ptsMs = d->pendingPts;
    return true;
}

namespace {
// A frame's buffer, kept mapped for as long as an image shows its pixels.
// The buffer is held rather than its sample: appsink hands out its one
// sample object each time, and must be able to change it (at a flushing
// seek) while the last frame is still on the screen.
struct TMappedBuffer {
    GstBuffer* buffer;
    GstMapInfo map;
};

void releaseMappedBuffer(void* info)
{
    auto* mapped = static_cast<TMappedBuffer*>(info);
    gst_buffer_unmap(mapped->buffer, &mapped->map);
    gst_buffer_unref(mapped->buffer);
    delete mapped;
}

// The sample's pixels as an image. It shows the decoder's buffer itself
// (read only: a change would copy it first) and holds the buffer until the
// last copy of the image is gone, so a frame is not copied on its way to
// the screen.
QImage toImage(GstSample* sample)
{
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps))
        return {};
    const int w = GST_VIDEO_INFO_WIDTH(&info);
    const int h = GST_VIDEO_INFO_HEIGHT(&info);
    const gsize stride = gsize(GST_VIDEO_INFO_PLANE_STRIDE(&info, 0));
    const gsize offset = GST_VIDEO_INFO_PLANE_OFFSET(&info, 0);
    // Until gst_buffer_ref() below, the buffer is only borrowed from the sample, so the early
    // exits unmap it but do not unref it.
    auto* mapped = new TMappedBuffer{buffer, {}};
    if (w <= 0 || h <= 0 || !gst_buffer_map(buffer, &mapped->map, GST_MAP_READ)) {
        delete mapped;
        return {};
    }
    GstMapInfo& map = mapped->map;
    const uchar* first = map.data + offset;
    // The last row needs only its pixels, not the full stride: 640 x 480 with a stride of 2560
    // needs 2560 * 479 + 2560 = 1,228,800 bytes after the offset.
    if (map.size < offset + stride * gsize(h - 1) + gsize(w) * 4 || stride < gsize(w) * 4) {
        gst_buffer_unmap(buffer, &map);
        delete mapped;
        return {};
    }
    // QImage wants rows on 32-bit boundaries; any other layout is copied.
    if (reinterpret_cast<quintptr>(first) % 4 != 0 || stride % 4 != 0) {
        QImage image(w, h, QImage::Format_RGB32);
        if (!image.isNull()) {
            for (int y = 0; y < h; ++y)
                std::memcpy(image.scanLine(y), first + stride * gsize(y), size_t(w) * 4);
        }
        gst_buffer_unmap(buffer, &map);
        delete mapped;
        return image;
    }
    // The image needs its own reference because the callers unref the sample as soon as this
    // returns; releaseMappedBuffer() gives it back.
    gst_buffer_ref(buffer);
    QImage image(first, w, h, qsizetype(stride), QImage::Format_RGB32, releaseMappedBuffer, mapped);
    if (image.isNull())
        releaseMappedBuffer(mapped);
    return image;
}
} // namespace

// Takes only what peek() has already pulled and never waits; with nothing pending it returns a
// null image.
QImage TVideoClip::take()
{
    GstSample* sample = d->pending;
    d->pending = nullptr;
    if (!sample)
        return {};
    QImage image = toImage(sample);
    gst_sample_unref(sample);
    d->frameSize = image.size();
    return image;
}

bool TVideoClip::takeDue(qint64 nowMs, int waitMs, QImage* image, qint64* ptsMs, int* dropped)
{
    GstSample* latest = nullptr;
    qint64 pts = 0;
    // With frames at 0, 40, 80 and 120 ms and `nowMs` at 100, the frames at 0 and 40 are dropped,
    // 80 is returned and 120 stays pending. `waitMs` applies to each peek(), so the total wait can
    // be longer. `dropped` is added to and not reset.
    while (peek(waitMs, &pts) && pts <= nowMs) {
        if (latest) {
            gst_sample_unref(latest);
            ++*dropped;
        }
        latest = d->pending;
        d->pending = nullptr;
        *ptsMs = pts;
    }
    if (!latest)
        return false;
    *image = toImage(latest);
    gst_sample_unref(latest);
    d->frameSize = image->size();
    return true;
}

void TVideoClip::skip()
{
    if (d->pending)
        gst_sample_unref(d->pending);
    d->pending = nullptr;
}

bool TVideoClip::atEnd() const
{
    if (!d->pipeline)
        return true;
    // A frame still pending means the clip has not ended, even if the decoder has finished.
    if (d->pending)
        return false;
    if (!d->failed) {
        GstBus* bus = gst_element_get_bus(d->pipeline);
        // Popping removes the message from the bus, so the failure is remembered in `failed` for
        // later calls.
        if (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            d->failed = true;
            gst_message_unref(m);
        }
        gst_object_unref(bus);
    }
    return d->failed || gst_app_sink_is_eos(GST_APP_SINK(d->sink));
}

void TVideoClip::rewind()
{
    if (!d->pipeline)
        return;
    // The pending sample lies outside the sink, where the flushing seek cannot discard it; left in
    // place, it would come out ahead of the first frame.
    skip();
    d->lastPts = -1;
    d->failed = false;
    gst_element_seek_simple(d->pipeline, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
}

QSize TVideoClip::videoSize() const
{
    return d->videoSize;
}

QSize TVideoClip::frameSize() const
{
    return d->frameSize;
}

double TVideoClip::frameRate() const
{
    return d->rate;
}

qint64 TVideoClip::frameDurationMs() const
{
    // Rounded to whole milliseconds and at least 1: 25 fps gives 40, and 29.97 fps gives 33. Sums
    // of this value therefore drift from the true times, and peek() uses it only for frames
    // without one.
    return qMax<qint64>(1, qint64(1000.0 / d->rate + 0.5));
}

qint64 TVideoClip::lengthMs() const
{
    return d->pipeline ? d->length : 0;
}

} // namespace tlm
