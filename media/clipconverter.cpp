#include "media/clipconverter.h"

#include "media/conversionpipeline.h"

#include <QThread>

#include <vector>

namespace tlm {

namespace {

// A constant quality rather than a bit rate: the encoders spend what each
// scene needs. VP9 at quality level 24 (capped at 6 bits a pixel a second,
// 12 Mbit/s at 1080p, which only noise reaches) and x264 at rate factor 18
// are not told from their sources at the size shown; key frames every 4
// seconds at 30 frames a second keep looping and seeking quick.
std::vector<ConversionStage> encoderStages(const ClipConversionSettings& settings)
{
    const QByteArray threads = QByteArray::number(qBound(1, QThread::idealThreadCount(), 16));
    if (settings.system == clip::System::Linux) {
        const qint64 cap = qMax<qint64>(1000000, qint64(settings.width) * settings.height * 6);
        return {{"vp9enc", "end-usage=cq cq-level=24 target-bitrate=" + QByteArray::number(cap) +
                               " min-quantizer=0 max-quantizer=40 deadline=1 cpu-used=6 "
                               "row-mt=true tile-columns=2 keyframe-max-dist=120 threads=" +
                               threads},
                {"webmmux", {}}};
    }
    // High profile in 4:2:0 at 8 bits, as Media Foundation's decoder takes it.
    return {{"x264enc",
             "pass=qual quantizer=18 speed-preset=faster key-int-max=120 threads=" + threads},
            {"capsfilter", "caps=video/x-h264,profile=high"},
            {"h264parse", {}},
            {"mp4mux", "faststart=true"}};
}

std::vector<ConversionStage> chainFor(const ClipConversionSettings& settings)
{
    const QByteArray raw =
        "caps=video/x-raw,format=I420,width=" + QByteArray::number(settings.width) +
        ",height=" + QByteArray::number(settings.height) + ",pixel-aspect-ratio=1/1";
    std::vector<ConversionStage> chain{{"videoconvert", {}},
                                       {"videoflip", "video-direction=auto"},
                                       {"videoscale", {}},
                                       {"videoconvert", {}},
                                       {"capsfilter", raw}};
    const std::vector<ConversionStage> tail = encoderStages(settings);
    chain.insert(chain.end(), tail.begin(), tail.end());
    return chain;
}

} // namespace

QByteArray clipEncoderSettings(const ClipConversionSettings& settings)
{
    QByteArray text;
    for (const ConversionStage& stage : chainFor(settings)) {
        // The thread count changes how fast, not what is made.
        QByteArray properties = stage.properties;
        if (const int at = properties.indexOf(" threads="); at >= 0)
            properties.truncate(at);
        text += QByteArray(stage.factory) + ' ' + properties + '!';
    }
    return text;
}

QStringList clipLaunchChain(const ClipConversionSettings& settings)
{
    QStringList args;
    for (const ConversionStage& stage : chainFor(settings)) {
        if (!args.isEmpty())
            args << QStringLiteral("!");
        args << QString::fromLatin1(stage.factory);
        if (!stage.properties.isEmpty())
            args << QString::fromLatin1(stage.properties).split(QLatin1Char(' '));
    }
    return args;
}

void convertClip(const QString& source, const QString& target,
                 const ClipConversionSettings& settings,
                 const std::function<bool(int percent)>& progress)
{
    TConversionPipeline conversion(source, target, "video/", chainFor(settings));
    conversion.run(progress);
}

} // namespace tlm
