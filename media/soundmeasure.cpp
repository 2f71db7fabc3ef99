#include "media/soundmeasure.h"

#include "media/bytefeed.h"
#include "media/gstsupport.h"
#include "media/soundheaders.h"
#include "platform/errors.h"

#include <gst/base/gsttypefindhelper.h>
#include <gst/gst.h>

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <mutex>

namespace tlm {

namespace {
// A whole file is read through the parsers in far less; a stuck one fails.
constexpr GstClockTime kReadTimeout = 60 * GST_SECOND;
// Encoders pad their last packet: a header may count this much more than
// the packets hold without the file being cut.
constexpr qint64 kPaddingSlackMs = 100;

[[noreturn]] void fail(const QString& path, const QString& cause)
{
    throw TError(QStringLiteral("Cannot play audio file %1: %2").arg(path, cause));
}

// What the parsed audio stream holds, gathered on the streaming thread.
struct TCount {
    std::mutex mutex;
    GstCaps* caps = nullptr;
    int streams = 0;
    GstClockTime summed = 0;
    GstClockTime firstPts = GST_CLOCK_TIME_NONE;
    GstClockTime end = 0;
    bool everyDuration = true;
    guint64 bytes = 0;

    ~TCount()
    {
        if (caps)
            gst_caps_unref(caps);
    }
};

QByteArray readHead(const TByteFeed& feed)
{
    QByteArray head(int(std::min<qint64>(feed.size(), 64 * 1024)), '\0');
    head.resize(int(feed.read(0, head.data(), head.size())));
    return head;
}

// What the file's first bytes say it is, as GStreamer's type finders tell.
GstCaps* findType(const QByteArray& head)
{
    return gst_type_find_helper_for_data(nullptr, reinterpret_cast<const guint8*>(head.constData()),
                                         gsize(head.size()), nullptr);
}

// The length an MP3 file's Xing header declares, or -1.
gint64 xingDuration(const QByteArray& head, const GstStructure* encoding)
{
    int version = 0;
    int layer = 0;
    int audioVersion = 1;
    int rate = 0;
    gst_structure_get_int(encoding, "mpegversion", &version);
    gst_structure_get_int(encoding, "layer", &layer);
    gst_structure_get_int(encoding, "mpegaudioversion", &audioVersion);
    gst_structure_get_int(encoding, "rate", &rate);
    const qint64 frames = xingFrameCount(head);
    if (version != 1 || layer != 3 || rate <= 0 || frames < 0)
        return -1;
    const guint64 perFrame = audioVersion == 1 ? 1152 : 576;
    return gint64(gst_util_uint64_scale(guint64(frames) * perFrame, GST_SECOND, guint64(rate)));
}

GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    auto* count = static_cast<TCount*>(data);
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    if (!buffer)
        return GST_PAD_PROBE_OK;
    std::lock_guard<std::mutex> lock(count->mutex);
    count->bytes += gst_buffer_get_size(buffer);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    if (GST_CLOCK_TIME_IS_VALID(duration))
        count->summed += duration;
    else
        count->everyDuration = false;
    if (GST_CLOCK_TIME_IS_VALID(pts)) {
        if (!GST_CLOCK_TIME_IS_VALID(count->firstPts))
            count->firstPts = pts;
        const GstClockTime end = pts + (GST_CLOCK_TIME_IS_VALID(duration) ? duration : 0);
        if (end > count->end)
            count->end = end;
    }
    return GST_PAD_PROBE_OK;
}

void onParsedPad(GstElement* parsebin, GstPad* pad, gpointer data)
{
    auto* count = static_cast<TCount*>(data);
    GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(parsebin));
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !sink) {
        if (pipeline)
            gst_object_unref(pipeline);
        return;
    }
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad* in = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, in);
    gst_object_unref(in);
    gst_object_unref(pipeline);

    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const bool audio =
        caps && gst_caps_get_size(caps) > 0 &&
        g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    std::lock_guard<std::mutex> lock(count->mutex);
    if (!audio || count->caps) {
        if (caps)
            gst_caps_unref(caps);
        return;
    }
    count->caps = caps;
    ++count->streams;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, count, nullptr);
}

// Bytes per sample frame of decoded sound ("S16LE", "S24_32LE", "F32LE"), or 0.
int bytesPerFrame(const GstStructure* s, int channels)
{
    const QByteArray format = gst_structure_get_string(s, "format");
    int bits = 0;
    for (char c : format.mid(1)) {
        if (c < '0' || c > '9')
            break;
        bits = bits * 10 + (c - '0');
    }
    if (format.contains("_32"))
        bits = 32;
    return bits % 8 == 0 ? bits / 8 * channels : 0;
}

bool structureIs(const GstStructure* s, const char* name)
{
    return gst_structure_has_name(s, name);
}

// The encodings of the compressed sounds a playlist takes
// (formats/soundbaseline.h names them).
bool isCompressedEncoding(const GstStructure* s)
{
    if (structureIs(s, "audio/x-vorbis") || structureIs(s, "audio/x-opus") ||
        structureIs(s, "audio/x-flac"))
        return true;
    if (!structureIs(s, "audio/mpeg"))
        return false;
    int version = 0;
    int layer = 0;
    gst_structure_get_int(s, "mpegversion", &version);
    gst_structure_get_int(s, "layer", &layer);
    return (version == 1 && layer == 3) || version == 2 || version == 4;
}

// The containers those come in, as GStreamer's type finder names them.
bool isCompressedContainer(const GstStructure* s)
{
    for (const char* known :
         {"application/x-id3", "application/x-apetag", "audio/mpeg", "application/ogg", "audio/ogg",
          "audio/x-flac", "audio/x-m4a", "video/quicktime"})
        if (structureIs(s, known))
            return true;
    return false;
}

bool machineDecodes(const GstCaps* caps)
{
    GList* decoders =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL);
    GList* fit = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    const bool found = fit != nullptr;
    gst_plugin_feature_list_free(fit);
    gst_plugin_feature_list_free(decoders);
    return found;
}

struct TPipelineDeleter {
    void operator()(GstElement* pipeline) const
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

// Reads the whole stream to its end; false with the cause on an error.
bool readToEnd(GstElement* pipeline, QString* error)
{
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* m = gst_bus_timed_pop_filtered(bus, kReadTimeout,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    bool ok = true;
    if (!m) {
        *error = QStringLiteral("reading it takes too long");
        ok = false;
    } else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) {
        *error = errorText(m);
        ok = false;
    }
    if (m)
        gst_message_unref(m);
    return ok;
}

} // namespace

qint64 measureSoundFile(const QString& path, bool wavOnly)
{
    // Refused before GStreamer sees them: a folder, a device, a pipe.
    const QFileInfo info(path);
    if (!info.exists())
        fail(path, QStringLiteral("the file does not exist"));
    if (!info.isFile())
        fail(path, QStringLiteral("not a file"));
    std::unique_ptr<TByteFeed> feed;
    try {
        feed = std::make_unique<TByteFeed>(TMediaSource::file(path));
    } catch (const TError& e) {
        fail(path, e.message());
    }
    if (feed->size() == 0)
        fail(path, QStringLiteral("the file is empty"));
    ensureGstreamer();

    const QByteArray head = readHead(*feed);
    std::unique_ptr<GstCaps, decltype(&gst_caps_unref)> container(findType(head), gst_caps_unref);
    if (!container || gst_caps_get_size(container.get()) == 0)
        fail(path, QStringLiteral("not a sound file of a known kind"));
    const GstStructure* kind = gst_caps_get_structure(container.get(), 0);
    const bool wav = structureIs(kind, "audio/x-wav");
    if (!wav && (wavOnly || !isCompressedContainer(kind)))
        fail(path, wavOnly ? QStringLiteral("not a WAV file")
                           : QStringLiteral("not a sound file of a known kind"));

    std::unique_ptr<GstElement, TPipelineDeleter> pipeline(gst_pipeline_new("measure"));
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    // A WAV file's blocks (ADPCM and the like) are decoded to count their
    // samples, which is quick; compressed files are only parsed.
    GstElement* parse = gst_element_factory_make(wav ? "decodebin" : "parsebin", nullptr);
    if (!src || !parse) {
        for (GstElement* e : {src, parse})
            if (e)
                gst_object_unref(e);
        fail(path, QStringLiteral("GStreamer's base plugins (appsrc, decodebin, parsebin) are not "
                                  "installed"));
    }

    gst_bin_add_many(GST_BIN(pipeline.get()), src, parse, nullptr);
    gst_element_link(src, parse);
    feed->attach(src);
    TCount count;
    g_signal_connect(parse, "pad-added", G_CALLBACK(onParsedPad), &count);

    QString error;
    const bool prerolled = prerollPipeline(pipeline.get(), &error);
    GstCaps* encoding = nullptr;
    {
        std::lock_guard<std::mutex> lock(count.mutex);
        encoding = count.caps ? gst_caps_ref(count.caps) : nullptr;
    }
    std::unique_ptr<GstCaps, decltype(&gst_caps_unref)> held(encoding, gst_caps_unref);
    if (!prerolled)
        fail(path, error);

    if (!encoding)
        fail(path, QStringLiteral("no sound in the file"));
    const GstStructure* s = gst_caps_get_structure(encoding, 0);
    const bool raw = structureIs(s, "audio/x-raw");
    if (!wav && !isCompressedEncoding(s))
        fail(path, QStringLiteral("unsupported sound encoding"));
    if (!wav && !machineDecodes(encoding))
        fail(path, QStringLiteral("unsupported sound encoding"));
    int rate = 0;
    int channels = 0;
    gst_structure_get_int(s, "rate", &rate);
    gst_structure_get_int(s, "channels", &channels);
    if (raw && (rate <= 0 || channels <= 0))
        fail(path, QStringLiteral("invalid sound format"));

    // GStreamer's figure for a WAV file is only its byte rate's estimate.
    gint64 declared = wav ? wavFactDuration(head) : xingDuration(head, s);
    if (!wav && declared < 0 &&
        !gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &declared))
        declared = -1;
    if (!readToEnd(pipeline.get(), &error))
        fail(path, error);

    std::lock_guard<std::mutex> lock(count.mutex);
    GstClockTime heldNs = 0;
    const int frameBytes = raw ? bytesPerFrame(s, channels) : 0;
    if (frameBytes > 0)
        heldNs =
            gst_util_uint64_scale(count.bytes / guint64(frameBytes), GST_SECOND, guint64(rate));
    else if (count.everyDuration)
        heldNs = count.summed;
    else if (GST_CLOCK_TIME_IS_VALID(count.firstPts))
        heldNs = count.end - count.firstPts;
    const qint64 heldMs = qint64((heldNs + GST_MSECOND / 2) / GST_MSECOND);
    if (!wav && heldMs <= 0)
        fail(path, QStringLiteral("no sound in the file"));
    if (declared <= 0)
        return heldMs;
    const qint64 declaredMs = qint64((declared + gint64(GST_MSECOND) / 2) / GST_MSECOND);
    if (!wav && heldMs + kPaddingSlackMs < declaredMs)
        fail(path, QStringLiteral("the file is cut short (it holds %1 of the %2 ms it declares)")
                       .arg(heldMs)
                       .arg(declaredMs));
    // A declared count (FLAC's, a WAV file's "fact") says how much of a
    // padded last block is sound; it never makes a file longer than it is.
    return std::min(heldMs, declaredMs);
}

} // namespace tlm
