#include "media/conversionpipeline.h"

#include "media/gstsupport.h"
#include "platform/errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <gst/gst.h>

namespace tlm {

namespace {

// How long one wait for the pipeline's news lasts, between progress calls.
constexpr GstClockTime kProgressInterval = 100 * GST_MSECOND;
// A damaged file can leave a demuxer waiting for data that never comes:
// a conversion whose position stands still this long has failed.
constexpr qint64 kStallMs = 10000;

struct BusUnref {
    void operator()(GstBus* b) const { gst_object_unref(b); }
};
struct MessageUnref {
    void operator()(GstMessage* m) const { gst_message_unref(m); }
};
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;

void unrefPipeline(GstElement* pipeline)
{
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

// A property this element's version lacks, or a value it does not take,
// fails the conversion rather than encoding with some default.
void setProperties(GstElement* element, const char* factory, const QByteArray& properties)
{
    if (properties.isEmpty())
        return;
    const QList<QByteArray> pairs = properties.split(' ');
    for (const QByteArray& pair : pairs) {
        const int eq = pair.indexOf('=');
        const QByteArray name = pair.left(eq);
        GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), name);
        GValue value = G_VALUE_INIT;
        if (spec)
            g_value_init(&value, spec->value_type);
        if (!spec || !gst_value_deserialize(&value, pair.mid(eq + 1).constData())) {
            if (spec)
                g_value_unset(&value);
            throw TError(QStringLiteral("GStreamer's %1 element does not take %2")
                             .arg(QLatin1String(factory), QString::fromLatin1(pair)));
        }
        g_object_set_property(G_OBJECT(element), name.constData(), &value);
        g_value_unset(&value);
    }
}

} // namespace

QString conversionCancelledText()
{
    return QStringLiteral("The conversion was cancelled");
}

TConversionPipeline::TConversionPipeline(const QString& source, const QString& target,
                                         const char* mediaPrefix,
                                         const std::vector<ConversionStage>& chain)
    : m_pipeline(nullptr, unrefPipeline)
    , m_source(source)
    , m_target(target)
{
    ensureGstreamer();
    m_pipeline.reset(gst_pipeline_new("conversion"));
    std::vector<ConversionStage> stages{{"filesrc", {}}, {"decodebin", {}}};
    stages.insert(stages.end(), chain.begin(), chain.end());
    stages.push_back({"filesink", {}});
    std::vector<GstElement*> elements;
    for (const ConversionStage& stage : stages) {
        GstElement* e = gst_element_factory_make(stage.factory, nullptr);
        if (!e)
            throw TError(QStringLiteral("%1: GStreamer's %2 element is not installed")
                             .arg(source, QLatin1String(stage.factory)));
        gst_bin_add(GST_BIN(m_pipeline.get()), e);
        setProperties(e, stage.factory, stage.properties);
        elements.push_back(e);
    }
    g_object_set(elements.front(), "location", QFile::encodeName(source).constData(), nullptr);
    g_object_set(elements.back(), "location", QFile::encodeName(target).constData(), nullptr);
    gst_element_link(elements[0], elements[1]);
    // decodebin's pad appears once it knows the stream.
    linkDecodedPad(elements[1], elements[2], mediaPrefix);
    for (size_t i = 2; i + 1 < elements.size(); ++i)
        if (!gst_element_link(elements[i], elements[i + 1]))
            throw TError(QStringLiteral("%1: GStreamer cannot link %2 to %3")
                             .arg(source, QLatin1String(stages[i].factory),
                                  QLatin1String(stages[i + 1].factory)));
}

TConversionPipeline::~TConversionPipeline()
{
    m_pipeline.reset();
    if (!m_finished)
        QFile::remove(m_target);
}

void TConversionPipeline::run(const std::function<bool(int)>& progress)
{
    QFile::remove(m_target);
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw TError(QStringLiteral("%1: the conversion cannot start").arg(m_source));
    std::unique_ptr<GstBus, BusUnref> bus(gst_element_get_bus(m_pipeline.get()));
    QString missing;
    QElapsedTimer still;
    still.start();
    qint64 lastPosition = -1;
    for (;;) {
        MessagePtr message(gst_bus_timed_pop_filtered(
            bus.get(), kProgressInterval,
            GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT)));
        if (message) {
            switch (GST_MESSAGE_TYPE(message.get())) {
            case GST_MESSAGE_EOS:
                gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
                // A stop asked for at the very end still keeps nothing.
                if (progress && !progress(100))
                    throw TError(conversionCancelledText());
                m_finished = true;
                return;
            case GST_MESSAGE_ERROR: {
                const QString cause = missing.isEmpty() ? errorText(message.get()) : missing;
                throw TError(QStringLiteral("%1: %2").arg(m_source, cause));
            }
            default:
                if (const QString text = missingPluginText(message.get()); !text.isEmpty())
                    missing = QStringLiteral("a GStreamer plugin is missing (%1)").arg(text);
                continue;
            }
        }
        if (progress && !progress(percentDone()))
            throw TError(conversionCancelledText());
        if (const qint64 now = position(); now != lastPosition) {
            lastPosition = now;
            still.restart();
        } else if (still.hasExpired(kStallMs)) {
            throw TError(QStringLiteral("%1: %2").arg(
                m_source, missing.isEmpty() ? QStringLiteral("the decoder stopped making progress")
                                            : missing));
        }
    }
}

// Where the conversion stands in stream time; -1 when it cannot tell.
qint64 TConversionPipeline::position() const
{
    gint64 at = -1;
    if (!gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &at))
        return -1;
    return at;
}

int TConversionPipeline::percentDone() const
{
    const qint64 position = this->position();
    gint64 duration = 0;
    if (!gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &duration) ||
        duration <= 0 || position < 0)
        return 0;
    return int(qBound(qint64(0), position * 100 / qint64(duration), qint64(99)));
}

} // namespace tlm
