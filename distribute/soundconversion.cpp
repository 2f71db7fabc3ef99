#include "distribute/soundconversion.h"

#include "distribute/conversionstep.h"

#include "distribute/scratchfolder.h"
#include "platform/errors.h"
#include "platform/mediamodule/soundmodule.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>

namespace tlm {

namespace {

sound::System soundSystem(TargetSystem system)
{
    return system == TargetSystem::Windows ? sound::System::Windows : sound::System::Linux;
}

// A conversion is kept in the scratch folder for the rest of the run under
// a name made of its source's content and its encoding: a file built again
// (a .scr, then a .zip) is not converted again, and one that changed is.
QString cachedName(const QString& path, sound::Encoding encoding)
{
    return QStringLiteral("sound-%1.%2")
        .arg(QString::fromLatin1(fileContentHash(path).left(32)),
             encoding == sound::Encoding::Opus ? QStringLiteral("opus") : QStringLiteral("mp3"));
}

} // namespace

sound::Encoding soundEncodingOf(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return sound::Encoding::Unknown;
    const QByteArray head = file.read(sound::kSniffBytes);
    return sound::encodingOf(reinterpret_cast<const unsigned char*>(head.constData()), head.size());
}

TSoundConversion::TSoundConversion(const TDesignModel& model, TargetSystem system,
                                   const ConversionProgress& progress)
    : m_model(model)
{
    if (!model.AudioEnabled)
        return;
    const sound::System target = soundSystem(system);
    const sound::Encoding encoding = sound::conversionFor(target);
    const int count = qBound(0, model.AudioNo, TDesignModel::kAudioPlaces);
    for (int i = 0; i < count; ++i) {
        QString& file = m_model.Audio[size_t(i)].AudioFile;
        if (!sound::needsConversion(target, soundEncodingOf(file)))
            continue;
        const QString converted = scratchFilePath(cachedName(file, encoding));
        // Only a whole conversion takes the cached name.
        if (!QFileInfo::exists(converted))
            convertIntoEntry(file, converted + QStringLiteral(".part"), converted, progress,
                             [&](const std::function<bool(int)>& goOn) {
                                 soundModule().convert(file, converted + QStringLiteral(".part"),
                                                       encoding, goOn);
                             });
        file = converted;
    }
}

} // namespace tlm
