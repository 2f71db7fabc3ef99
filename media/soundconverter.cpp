#include "media/soundconverter.h"

#include "media/gstsupport.h"
#include "platform/errors.h"

#include <QElapsedTimer>
#include <QFile>

#include <gst/gst.h>

#include <memory>
#include <vector>

namespace tlm {

namespace {

// How long one wait for the pipeline's news lasts, between progress calls.
constexpr GstClockTime kProgressInterval = 100 * GST_MSECOND;
// A damaged file can leave a demuxer waiting for data that never comes:
// a conversion whose position stands still this long has failed.
constexpr qint64 kStallMs = 10000;

struct ElementUnref {
    void operator()(GstElement* e) const { gst_object_unref(e); }
};
struct BusUnref {
    void operator()(GstBus* b) const { gst_object_unref(b); }
};
struct MessageUnref {
    void operator()(GstMessage* m) const { gst_message_unref(m); }
};
using ElementPtr = std::unique_ptr<GstElement, ElementUnref>;
using MessagePtr = std::unique_ptr<GstMessage, MessageUnref>;

struct Stage {
    const char* factory;
    const char* properties; // "name=value ..." as gst-launch takes them, or null
};

// The encoder and muxer that make each encoding.
std::vector<Stage> encodingStages(sound::Encoding encoding)
{
    switch (encoding) {
    case sound::Encoding::Opus:
        return {{"opusenc", "bitrate=128000"}, {"oggmux", nullptr}};
    case sound::Encoding::Mp3:
        // A constant 192 kbit/s keeps every player's length estimate right;
        // the Xing header says it exactly.
        return {{"lamemp3enc", "target=bitrate bitrate=192 cbr=true"}, {"xingmux", nullptr}};
    default:
        break;
    }
    return {};
}

void setProperties(GstElement* element, const char* properties)
{
    if (!properties)
        return;
    const QList<QByteArray> pairs = QByteArray(properties).split(' ');
    for (const QByteArray& pair : pairs) {
        const int eq = pair.indexOf('=');
        gst_util_set_object_arg(G_OBJECT(element), pair.left(eq).constData(),
                                pair.mid(eq + 1).constData());
    }
}

class Conversion {
public:
    Conversion(const QString& source, const QString& target, sound::Encoding encoding)
        : m_target(target)
    {
        ensureGstreamer();
        m_pipeline.reset(gst_pipeline_new("conversion"));
        // source ! decodebin ! audioconvert ! audioresample ! encoder ! muxer ! sink
        std::vector<Stage> stages{{"filesrc", nullptr},
                                  {"decodebin", nullptr},
                                  {"audioconvert", nullptr},
                                  {"audioresample", nullptr}};
        const std::vector<Stage> tail = encodingStages(encoding);
        if (tail.empty())
            throw TError(QStringLiteral("%1: no encoder for %2")
                             .arg(source, QLatin1String(sound::encodingName(encoding))));
        stages.insert(stages.end(), tail.begin(), tail.end());
        stages.push_back({"filesink", nullptr});
        std::vector<GstElement*> elements;
        for (const Stage& stage : stages) {
            GstElement* e = gst_element_factory_make(stage.factory, nullptr);
            if (!e)
                throw TError(QStringLiteral("%1: GStreamer's %2 element is not installed")
                                 .arg(source, QLatin1String(stage.factory)));
            setProperties(e, stage.properties);
            gst_bin_add(GST_BIN(m_pipeline.get()), e);
            elements.push_back(e);
        }
        g_object_set(elements.front(), "location", QFile::encodeName(source).constData(), nullptr);
        g_object_set(elements.back(), "location", QFile::encodeName(target).constData(), nullptr);
        gst_element_link(elements[0], elements[1]);
        // decodebin's audio pad appears once it knows the stream.
        linkDecodedPad(elements[1], elements[2], "audio/");
        for (size_t i = 2; i + 1 < elements.size(); ++i)
            if (!gst_element_link(elements[i], elements[i + 1]))
                throw TError(QStringLiteral("%1: GStreamer cannot link %2 to %3")
                                 .arg(source, QLatin1String(stages[i].factory),
                                      QLatin1String(stages[i + 1].factory)));
    }

    ~Conversion()
    {
        if (m_pipeline)
            gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        if (!m_finished)
            QFile::remove(m_target);
    }

    void run(const QString& source, const std::function<bool(int)>& progress)
    {
        QFile::remove(m_target);
        if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            throw TError(QStringLiteral("%1: the conversion cannot start").arg(source));
        std::unique_ptr<GstBus, BusUnref> bus(gst_element_get_bus(m_pipeline.get()));
        QString missing;
        QElapsedTimer still;
        still.start();
        gint64 lastPosition = -1;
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
                        throw TError(soundConversionCancelledText());
                    m_finished = true;
                    return;
                case GST_MESSAGE_ERROR: {
                    const QString cause = missing.isEmpty() ? errorText(message.get()) : missing;
                    throw TError(QStringLiteral("%1: %2").arg(source, cause));
                }
                default:
                    if (const QString text = missingPluginText(message.get()); !text.isEmpty())
                        missing = QStringLiteral("a GStreamer plugin is missing (%1)").arg(text);
                    continue;
                }
            }
            if (progress && !progress(percentDone()))
                throw TError(soundConversionCancelledText());
            if (const gint64 now = position(); now != lastPosition) {
                lastPosition = now;
                still.restart();
            } else if (still.hasExpired(kStallMs)) {
                throw TError(QStringLiteral("%1: %2").arg(
                    source, missing.isEmpty()
                                ? QStringLiteral("the decoder stopped making progress")
                                : missing));
            }
        }
    }

private:
    // Where the conversion stands in stream time; -1 when it cannot tell.
    gint64 position() const
    {
        gint64 at = -1;
        if (!gst_element_query_position(m_pipeline.get(), GST_FORMAT_TIME, &at))
            return -1;
        return at;
    }

    int percentDone() const
    {
        const gint64 position = this->position();
        gint64 duration = 0;
        if (!gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &duration) ||
            duration <= 0 || position < 0)
            return 0;
        return int(qBound<gint64>(gint64(0), position * 100 / duration, gint64(99)));
    }

    ElementPtr m_pipeline;
    QString m_target;
    bool m_finished = false;
};

} // namespace

QString soundConversionCancelledText()
{
    return QStringLiteral("The conversion was cancelled");
}

void convertSound(const QString& source, const QString& target, sound::Encoding encoding,
                  const std::function<bool(int percent)>& progress)
{
    Conversion conversion(source, target, encoding);
    conversion.run(source, progress);
}

} // namespace tlm
