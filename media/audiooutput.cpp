#include "media/audiooutput.h"

#include "media/gstsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gst/gst.h>

namespace tlm {

namespace {

bool pluginInstalled(const char* factory)
{
    GstElementFactory* found = gst_element_factory_find(factory);
    if (!found)
        return false;
    gst_object_unref(found);
    return true;
}

bool alsaPlaybackDevice()
{
    // Playback PCMs are /dev/snd/pcmC<card>D<device>p.
    return !QDir(QStringLiteral("/dev/snd"))
                .entryList({QStringLiteral("pcmC*D*p")}, QDir::System)
                .isEmpty();
}

} // namespace

QString audioSinkName(QString* problem)
{
    ensureGstreamer();
    if (qEnvironmentVariableIsSet("GST_PLUGIN_FEATURE_RANK"))
        return QStringLiteral("autoaudiosink");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool pulse =
        qEnvironmentVariableIsSet("PULSE_SERVER") ||
        (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native")));
    const bool pipewire =
        !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pipewire-0"));
    QStringList wanted;
    if (pulse)
        wanted << QStringLiteral("pulsesink");
    if (pipewire)
        wanted << QStringLiteral("pipewiresink");
    if (alsaPlaybackDevice())
        wanted << QStringLiteral("alsasink");
    for (const QString& sink : wanted) {
        if (pluginInstalled(sink.toLatin1().constData()))
            return sink;
    }
    if (wanted.isEmpty())
        *problem = QStringLiteral("there is no sound device (no PulseAudio or PipeWire server, no "
                                  "ALSA playback device): the sounds are not played");
    else
        *problem =
            QStringLiteral("GStreamer's %1 plugin is not installed: the sounds are not played")
                .arg(wanted.first());
    return {};
}

GstElement* makeAudioSink(QString* problem)
{
    const QString name = audioSinkName(problem);
    if (name.isEmpty())
        return nullptr;
    GstElement* sink = gst_element_factory_make(name.toLatin1().constData(), nullptr);
    if (!sink)
        *problem = QStringLiteral("GStreamer's %1 plugin is not installed").arg(name);
    return sink;
}

} // namespace tlm
