#pragma once

#include <QString>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;

namespace tlm {

// Starts GStreamer once per process; raises TError when it cannot start.
void ensureGstreamer();

// The description of a "missing-plugin" element message, read from its
// structure as decodebin posts it (the plugin's name, else the caps it
// lacks); empty for any other message.
QString missingPluginText(GstMessage* message);

// The text of an error message, with its debug detail left out.
QString errorText(GstMessage* message);

// Brings `pipeline` to PAUSED and waits until it has prerolled. false with
// `error` set when it fails, naming any plugin GStreamer found missing.
bool prerollPipeline(GstElement* pipeline, QString* error);

// Links a new decodebin pad to `target`'s sink when its caps start with
// `mediaPrefix` ("video/" or "audio/"); other pads stay unlinked.
// With `templatesOnly` the link is made on the pads' templates alone, for a
// target that mends the caps it is sent (see correctNegativePixelRatio()).
void linkDecodedPad(GstElement* decodebin, GstElement* target, const char* mediaPrefix,
                    bool templatesOnly = false);

} // namespace tlm
