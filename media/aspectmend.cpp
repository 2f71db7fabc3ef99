#include "media/aspectmend.h"

#include <gst/gst.h>

#include <cstdlib>

namespace tlm {

namespace {
GstPadProbeReturn mendCaps(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstEvent* event = gst_pad_probe_info_get_event(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!caps || gst_caps_get_size(caps) == 0)
        return GST_PAD_PROBE_OK;
    int n = 1;
    int d = 1;
    if (!gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "pixel-aspect-ratio", &n,
                                    &d) ||
        (n >= 0 && d > 0))
        return GST_PAD_PROBE_OK;
    GstCaps* mended = gst_caps_copy(caps);
    gst_caps_set_simple(mended, "pixel-aspect-ratio", GST_TYPE_FRACTION, std::abs(n),
                        d == 0 ? 1 : std::abs(d), nullptr);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(mended);
    gst_caps_unref(mended);
    gst_event_unref(event);
    return GST_PAD_PROBE_OK;
}
} // namespace

void mendNegativeAspect(GstElement* element)
{
    GstPad* in = gst_element_get_static_pad(element, "sink");
    gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, mendCaps, nullptr, nullptr);
    gst_object_unref(in);
}

} // namespace tlm
