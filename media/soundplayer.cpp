#include "media/soundplayer.h"

#include "media/audiooutput.h"
#include "media/bytefeed.h"
#include "media/gstsupport.h"
#include "platform/errors.h"

#include <QStringList>

#include <gst/gst.h>

#include <utility>

namespace tlm {

namespace {
// How often the end of a track is looked for.
constexpr int kBusPollMs = 20;
} // namespace

TSoundPlayer::TSoundPlayer(QObject* parent)
    : QObject(parent)
{
    connect(&m_busTimer, &QTimer::timeout, this, &TSoundPlayer::pollBus);
}

TSoundPlayer::~TSoundPlayer()
{
    close();
}

void TSoundPlayer::open(const TMediaSource& source)
{
    close();
    ensureGstreamer();
    m_feed = std::make_unique<TByteFeed>(source);
    GstElement* pipeline = gst_pipeline_new("sound");
    GstElement* src = gst_element_factory_make("appsrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    QString sinkProblem;
    GstElement* sink = makeAudioSink(&sinkProblem);
    if (!pipeline || !src || !decode || !convert || !resample || !sink) {
        // Exactly the parts that are missing.
        QStringList missing;
        const std::pair<GstElement*, const char*> parts[] = {{src, "appsrc"},
                                                             {decode, "decodebin"},
                                                             {convert, "audioconvert"},
                                                             {resample, "audioresample"}};
        for (const auto& [element, name] : parts)
            if (!element)
                missing << QString::fromLatin1(name);
        for (GstElement* e : {pipeline, src, decode, convert, resample, sink})
            if (e)
                gst_object_unref(e);
        m_feed.reset();
        QString problem = sinkProblem;
        if (!missing.isEmpty())
            problem = QStringLiteral("GStreamer's %1 %2 not installed")
                          .arg(missing.join(QStringLiteral(", ")),
                               missing.size() == 1 ? QStringLiteral("plugin is")
                                                   : QStringLiteral("plugins are"));
        throw TError(QStringLiteral("%1: %2").arg(source.describe(), problem));
    }
    gst_bin_add_many(GST_BIN(pipeline), src, decode, convert, resample, sink, nullptr);
    gst_element_link(src, decode);
    gst_element_link_many(convert, resample, sink, nullptr);
    m_feed->attach(src);
    linkDecodedPad(decode, convert, "audio/");
    m_pipeline = pipeline;
    QString error;
    if (!prerollPipeline(pipeline, &error)) {
        close();
        throw TError(QStringLiteral("%1: %2").arg(source.describe(), error));
    }
    m_error.clear();
}

void TSoundPlayer::close()
{
    // Polling ends first, so closing a playing track emits no completed(). The feed goes last,
    // after the pipeline it was attached to has shut down.
    m_busTimer.stop();
    m_playing = false;
    m_paused = false;
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
    m_feed.reset();
}

void TSoundPlayer::play()
{
    if (!m_pipeline)
        throw TError(QStringLiteral("No sound track is open"));
    if (m_playing)
        return;
    m_error.clear();
    m_playing = true;
    m_paused = false;
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        m_error = QStringLiteral("the sound output cannot start");
        m_playing = false;
        // Queued, so that play() returns before the handler runs; the error text is already set by
        // then.
        QMetaObject::invokeMethod(this, &TSoundPlayer::completed, Qt::QueuedConnection);
        return;
    }
    m_busTimer.start(kBusPollMs);
}

void TSoundPlayer::pause()
{
    if (!m_pipeline || !m_playing)
        return;
    // An end or error message that arrives from here on waits on the bus until play() restarts the
    // polling.
    m_busTimer.stop();
    m_playing = false;
    m_paused = true;
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

void TSoundPlayer::stop()
{
    m_busTimer.stop();
    // A track that is neither playing nor paused already stands at the start, so it needs no seek.
    if (!m_pipeline || (!m_playing && !m_paused))
        return;
    m_playing = false;
    m_paused = false;
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    // The flush throws away sound already queued, which would otherwise be heard before the
    // rewound track.
    gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
}

qint64 TSoundPlayer::positionMs() const
{
    gint64 position = 0;
    if (!m_pipeline || !gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) ||
        position < 0)
        return 0;
    return position / GST_MSECOND;
}

void TSoundPlayer::pollBus()
{
    if (!m_pipeline)
        return;
    GstBus* bus = gst_element_get_bus(m_pipeline);
    bool ended = false;
    while (GstMessage* m =
               gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        // Keeps the first error, since later ones are often only its consequences.
        if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR && m_error.isEmpty())
            m_error = errorText(m);
        ended = true;
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    if (!ended)
        return;
    // Rewinds before emitting, so a handler may call play() at once and start over. stop() needs
    // m_playing still set here, or it would return without seeking.
    stop();
    Q_EMIT completed();
}

} // namespace tlm
