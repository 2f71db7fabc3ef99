#pragma once

#include <QString>

typedef struct _GstElement GstElement;

namespace tlm {

// The sound output, chosen without probing devices: autoaudiosink tries each
// sink in turn, and without a sound device ALSA and OpenAL then print their
// complaints at every track. This looks for a sound server's socket
// (PulseAudio, PipeWire) or an ALSA playback device instead. Ranks set in
// GST_PLUGIN_FEATURE_RANK are the user's choice: autoaudiosink follows them.

// The GStreamer element to play sound through ("pulsesink", "pipewiresink",
// "alsasink" or "autoaudiosink"); empty when the machine has no sound
// output, with `*problem` saying so in one line.
QString audioSinkName(QString* problem);

// A new sink element by audioSinkName(); null with `*problem` set when there
// is no output or its plugin is not installed (named).
GstElement* makeAudioSink(QString* problem);

} // namespace tlm
