#include "distribute/clipconversion.h"

#include "distribute/conversionstep.h"
#include "platform/errors.h"
#include "platform/mediamodule/soundmodule.h"
#include "platform/regularfile.h"
#include "platform/scratchmark.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tlm {

namespace {

constexpr char kPartMark[] = ".part-";

clip::System clipSystem(TargetSystem system)
{
    return system == TargetSystem::Windows ? clip::System::Windows : clip::System::Linux;
}

QByteArray contentHash(const QString& path)
{
    QFile source;
    if (!openRegularFile(source, path))
        throwCannotOpen(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&source))
        throwCannotOpen(path);
    return hash.result().toHex();
}

// Conversions cut short by a killed run leave their part file, marked with
// the process that wrote it; those of processes that are gone are removed.
void removeStaleParts(const QDir& folder)
{
    const QStringList parts =
        folder.entryList({QStringLiteral("*") + QLatin1String(kPartMark) + QStringLiteral("*")},
                         QDir::Files | QDir::Hidden);
    for (const QString& name : parts) {
        const QStringList mark =
            name.mid(name.lastIndexOf(QLatin1String(kPartMark)) + int(sizeof kPartMark) - 1)
                .split(QLatin1Char('-'));
        bool pidOk = false;
        bool startOk = false;
        const qint64 pid = mark.value(0).toLongLong(&pidOk);
        const quint64 start = mark.value(1).toULongLong(&startOk);
        if (mark.size() == 2 && pidOk && startOk && processStartTime(pid) != start)
            QFile::remove(folder.filePath(name));
    }
}

QString partName(const QString& entry)
{
    const qint64 pid = QCoreApplication::applicationPid();
    return entry + QLatin1String(kPartMark) +
           QStringLiteral("%1-%2").arg(pid).arg(processStartTime(pid));
}

} // namespace

clip::Container clipContainerOf(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        return clip::Container::Unknown;
    const QByteArray head = file.read(clip::kSniffBytes * 4);
    return clip::containerOf(reinterpret_cast<const unsigned char*>(head.constData()), head.size());
}

QString clipCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/clips");
}

TClipConversion::TClipConversion(const TDesignModel& model, TargetSystem system,
                                 const ClipConversionProgress& progress)
    : m_model(model)
{
    QString& file = m_model.VideoFile;
    // A file of no container known here is left as it is, as earlier
    // versions stored every clip: the designer checked it already.
    if (!model.VideoScr || file.isEmpty())
        return;
    if (const clip::Container container = clipContainerOf(file);
        container == clip::Container::Avi || container == clip::Container::Unknown)
        return;
    const clip::System target = clipSystem(system);
    const TSoundModule& media = soundModule();
    const clip::ClipFacts facts = media.probeClip(file);
    if (clip::decodes(target, facts))
        return;
    const clip::FrameSize size =
        clip::convertedSize(facts.width, facts.height, facts.rotation, model.HSize, model.VSize);

    const QByteArray settings = media.clipSettings(target, size.width, size.height);
    const QString key = QString::fromLatin1(
        contentHash(file).left(40) + '-' +
        QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toHex().left(16));
    const QDir folder(clipCacheFolder());
    if (!QDir().mkpath(folder.path()))
        throwCannotCreate(folder.path());
    const QString entry =
        folder.filePath(key + QLatin1Char('.') + QLatin1String(clip::conversionSuffix(target)));
    if (!QFileInfo(entry).isFile()) {
        removeStaleParts(folder);
        const QString step = QStringLiteral("Converting %1").arg(QFileInfo(file).fileName());
        bool cancelled = false;
        const auto goOn = [&](int percent) {
            cancelled = cancelled || (progress && !progress(step, percent));
            return !cancelled;
        };
        if (!goOn(0))
            throw TBuildCancelled{};
        // Only a whole conversion takes the entry's name.
        const QString part = partName(entry);
        try {
            media.convertClip(file, part, target, size.width, size.height, goOn);
        } catch (const TError&) {
            QFile::remove(part);
            if (cancelled)
                throw TBuildCancelled{};
            throw;
        }
        if (!QFile::rename(part, entry)) {
            QFile::remove(part);
            throwCannotCreate(entry);
        }
    }
    file = entry;
}

} // namespace tlm
