#include "media/pixelratio.h"

#include <gst/gst.h>

#include <cstdlib>

namespace tlm {

namespace {
GstPadProbeReturn correctCaps(GstPad*, GstPadProbeInfo* info, gpointer)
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
    GstCaps* corrected = gst_caps_copy(caps);
    gst_caps_set_simple(corrected, "pixel-aspect-ratio", GST_TYPE_FRACTION, std::abs(n),
                        d == 0 ? 1 : std::abs(d), nullptr);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(corrected);
    gst_caps_unref(corrected);
    gst_event_unref(event);
    return GST_PAD_PROBE_OK;
}
} // namespace

void correctNegativePixelRatio(GstElement* element)
{
    GstPad* in = gst_element_get_static_pad(element, "sink");
    gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, correctCaps, nullptr, nullptr);
    gst_object_unref(in);
}

} // namespace tlm
