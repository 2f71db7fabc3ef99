#include "media/clipconverter.h"

#include "formats/clipencoding.h"
#include "media/conversionpipeline.h"

#include <QThread>

#include <vector>

namespace tlm {

namespace {

std::vector<ConversionStage> chainFor(const ClipConversionSettings& settings)
{
    std::vector<ConversionStage> chain;
    const int threads = qBound(1, QThread::idealThreadCount(), 16);
    for (const clip::EncodingStage& stage :
         clip::conversionChain(settings.system, settings.width, settings.height, threads))
        chain.push_back({stage.factory, QByteArray::fromStdString(stage.properties)});
    return chain;
}

} // namespace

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
