#include "distribute/soundconversion.h"

#include "distribute/scratchfolder.h"
#include "platform/errors.h"
#include "platform/mediamodule/soundmodule.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace tlm {

namespace {

const QString kCancelled = QStringLiteral("The build was cancelled");

sound::System soundSystem(TargetSystem system)
{
    return system == TargetSystem::Windows ? sound::System::Windows : sound::System::Linux;
}

QString convertedName(int track, sound::Encoding encoding)
{
    return QStringLiteral("sound%1.%2")
        .arg(track)
        .arg(encoding == sound::Encoding::Opus ? QStringLiteral("opus") : QStringLiteral("mp3"));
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
                                   const SoundConversionProgress& progress)
    : m_model(model)
{
    if (!model.AudioEnabled)
        return;
    const sound::System target = soundSystem(system);
    const sound::Encoding encoding = sound::conversionFor(target);
    const int count = qBound(0, model.AudioNo, TDesignModel::kAudioPlaces);
    // A file listed twice is converted once.
    QHash<QString, QString> done;
    bool cancelled = false;
    try {
        for (int i = 0; i < count; ++i) {
            QString& file = m_model.Audio[size_t(i)].AudioFile;
            if (const auto it = done.constFind(file); it != done.constEnd()) {
                file = *it;
                continue;
            }
            if (!sound::needsConversion(target, soundEncodingOf(file)))
                continue;
            const QString step = QStringLiteral("Converting %1").arg(QFileInfo(file).fileName());
            const auto goOn = [&](int percent) {
                cancelled = cancelled || (progress && !progress(step, percent));
                return !cancelled;
            };
            if (!goOn(0))
                throw TError(kCancelled);
            const QString converted = scratchFilePath(convertedName(i, encoding));
            m_files.push_back(converted);
            soundModule().convert(file, converted, encoding, goOn);
            done.insert(file, converted);
            file = converted;
        }
    } catch (...) {
        for (const QString& path : m_files)
            QFile::remove(path);
        if (cancelled)
            throw TError(kCancelled);
        throw;
    }
}

TSoundConversion::~TSoundConversion()
{
    for (const QString& path : m_files)
        QFile::remove(path);
}

} // namespace tlm
