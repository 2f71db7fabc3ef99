#include "media/gstsupport.h"

#include "platform/errors.h"

#include <gst/gst.h>

#include <QStringList>

namespace tlm {

namespace {
// Opening waits this long for the first buffer: long enough for a MIDI file
// to be parsed on a slow machine, short enough that a stuck plugin cannot
// hold the screensaver.
constexpr GstClockTime kPrerollTimeout = 20 * GST_SECOND;

struct TPadLink {
    GstElement* target;
    const char* prefix;
    bool templatesOnly;
};

void onPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    const auto* link = static_cast<const TPadLink*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    bool wanted = false;
    if (caps && gst_caps_get_size(caps) > 0) {
        const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        wanted = g_str_has_prefix(name, link->prefix);
    }
    if (caps)
        gst_caps_unref(caps);
    if (!wanted)
        return;
    GstPad* sink = gst_element_get_static_pad(link->target, "sink");
    if (sink && !gst_pad_is_linked(sink))
        gst_pad_link_full(pad, sink,
                          link->templatesOnly ? GST_PAD_LINK_CHECK_TEMPLATE_CAPS
                                              : GST_PAD_LINK_CHECK_DEFAULT);
    if (sink)
        gst_object_unref(sink);
}

void freePadLink(gpointer data, GClosure*)
{
    delete static_cast<TPadLink*>(data);
}
} // namespace

void ensureGstreamer()
{
    // The static initialiser runs once, even with several threads calling. A failure is
    // remembered, and each later call raises it again without another attempt.
    static const QString failure = [] {
        GError* error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error))
            return QString();
        QString text =
            error ? QString::fromUtf8(error->message) : QStringLiteral("GStreamer cannot start");
        if (error)
            g_error_free(error);
        return text;
    }();
    if (!failure.isEmpty())
        throw TError(failure);
}

// Returns empty text for any other message, which callers use as the test. The message's own name
// is preferred; without one the text is built from type and detail, such as "decoder for
// audio/mpeg".
QString missingPluginText(GstMessage* message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT)
        return {};
    const GstStructure* s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "missing-plugin"))
        return {};
    const gchar* name = gst_structure_get_string(s, "name");
    if (name && *name)
        return QString::fromUtf8(name);
    const gchar* type = gst_structure_get_string(s, "type");
    QString detail;
    const GValue* value = gst_structure_get_value(s, "detail");
    if (value && GST_VALUE_HOLDS_CAPS(value)) {
        gchar* text = gst_caps_to_string(gst_value_get_caps(value));
        detail = QString::fromUtf8(text);
        g_free(text);
    } else if (value && G_VALUE_HOLDS_STRING(value)) {
        detail = QString::fromUtf8(g_value_get_string(value));
    }
    return QStringLiteral("%1 for %2")
        .arg(type ? QString::fromUtf8(type) : QStringLiteral("plugin"), detail);
}

QString errorText(GstMessage* message)
{
    // Parsing hands over copies of both the error and the debug text, so both are freed here,
    // though only the error is used.
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("playback failed");
    if (error)
        g_error_free(error);
    g_free(debug);
    return text;
}

// On success the pipeline is left paused and the error text untouched. On failure the error is set
// and the pipeline is back in the null state, so the caller can release it.
bool prerollPipeline(GstElement* pipeline, QString* error)
{
    QStringList missing;
    QString failure;
    bool done = false;
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        failure = QStringLiteral("the pipeline cannot start");
    GstBus* bus = gst_element_get_bus(pipeline);
    while (!done && failure.isEmpty()) {
        // Only these three kinds are returned; other messages are discarded on the way. The time
        // limit starts afresh with each call, so it bounds the wait for the next message.
        GstMessage* m = gst_bus_timed_pop_filtered(
            bus, kPrerollTimeout,
            GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_ELEMENT));
        if (!m) {
            failure = QStringLiteral("no data arrived in time");
            break;
        }
        switch (GST_MESSAGE_TYPE(m)) {
        case GST_MESSAGE_ASYNC_DONE:
            done = true;
            break;
        case GST_MESSAGE_ERROR:
            failure = errorText(m);
            break;
        default: {
            const QString text = missingPluginText(m);
            // Several streams can lack the same plugin; each text is listed once.
            if (!text.isEmpty() && !missing.contains(text))
                missing.append(text);
            break;
        }
        }
        gst_message_unref(m);
    }
    // A missing plugin is said even when its error came first.
    while (GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
        const QString text = missingPluginText(m);
        if (!text.isEmpty() && !missing.contains(text))
            missing.append(text);
        gst_message_unref(m);
    }
    // The bus reference was taken above, so it is given back on both outcomes.
    gst_object_unref(bus);
    // A plugin missing for a stream we do not play does not matter.
    if (done)
        return true;
    if (failure.isEmpty())
        failure = QStringLiteral("part of it cannot be decoded");
    // The reason comes first, for instance "no data arrived in time (missing plugin: A; B)".
    if (!missing.isEmpty())
        failure += QStringLiteral(" (missing plugin: %1)").arg(missing.join(QStringLiteral("; ")));
    *error = failure;
    // GStreamer requires the null state before an element is disposed of; it also stops the
    // streaming threads.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return false;
}

void linkDecodedPad(GstElement* decodebin, GstElement* target, const char* mediaPrefix,
                    bool templatesOnly)
{
    g_signal_connect_data(decodebin, "pad-added", G_CALLBACK(onPadAdded),
                          new TPadLink{target, mediaPrefix, templatesOnly}, freePadLink,
                          GConnectFlags(0));
}

} // namespace tlm
