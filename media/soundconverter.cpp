#include "media/soundconverter.h"

#include "media/conversionpipeline.h"
#include "platform/errors.h"

#include <vector>

namespace tlm {

namespace {

// The encoder and muxer that make each encoding.
std::vector<ConversionStage> encodingStages(sound::Encoding encoding)
{
    switch (encoding) {
    case sound::Encoding::Opus:
        return {{"opusenc", "bitrate=128000"}, {"oggmux", {}}};
    case sound::Encoding::Mp3:
        // A constant 192 kbit/s keeps every player's length estimate right;
        // the Xing header says it exactly.
        return {{"lamemp3enc", "target=bitrate bitrate=192 cbr=true"}, {"xingmux", {}}};
    default:
        break;
    }
    return {};
}

} // namespace

QString soundConversionCancelledText()
{
    return conversionCancelledText();
}

void convertSound(const QString& source, const QString& target, sound::Encoding encoding,
                  const std::function<bool(int percent)>& progress)
{
    std::vector<ConversionStage> chain{{"audioconvert", {}}, {"audioresample", {}}};
    const std::vector<ConversionStage> tail = encodingStages(encoding);
    if (tail.empty())
        throw TError(QStringLiteral("%1: no encoder for %2")
                         .arg(source, QLatin1String(sound::encodingName(encoding))));
    chain.insert(chain.end(), tail.begin(), tail.end());
    TConversionPipeline conversion(source, target, "audio/", chain);
    conversion.run(progress);
}

} // namespace tlm
