#include "distribute/clipconversion.h"

#include "distribute/conversionstep.h"
#include "formats/clipencoding.h"
#include "platform/errors.h"
#include "platform/mediamodule/soundmodule.h"
#include "platform/regularfile.h"
#include "platform/scratchmark.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>

namespace tlm {

namespace {

constexpr char kPartMark[] = ".part-";

clip::System clipSystem(TargetSystem system)
{
    return system == TargetSystem::Windows ? clip::System::Windows : clip::System::Linux;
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

// A source file as it stands: its path, size, inode and times of change to
// the nanosecond. The same identity is the same content.
QByteArray sourceIdentity(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &st) != 0)
        return {};
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n' +
           QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_ino)) +
           ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' +
           QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_ctim.tv_nsec));
}

struct SourceFacts {
    QByteArray contentHash; // empty: not known
    clip::ClipFacts facts;
};

QString sourceFactsPath(const QDir& folder, const QByteArray& identity)
{
    return folder.filePath(
        QStringLiteral("sources/") +
        QString::fromLatin1(
            QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(40)));
}

// The facts kept for the file as it stands: its identity, content hash,
// container, codec, size, turn and sound.
SourceFacts readSourceFacts(const QDir& folder, const QString& path)
{
    const QByteArray identity = sourceIdentity(path);
    QFile file(sourceFactsPath(folder, identity));
    if (identity.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    const QList<QByteArray> f = lines.value(2).split(' ');
    if (lines.size() < 3 || lines[0] + '\n' + lines[1] != identity || f.size() != 7)
        return {};
    SourceFacts known;
    known.contentHash = f[0];
    known.facts.container = clip::Container(f[1].toInt());
    known.facts.codec = clip::Codec(f[2].toInt());
    known.facts.width = f[3].toInt();
    known.facts.height = f[4].toInt();
    known.facts.rotation = f[5].toInt();
    known.facts.soundTrack = f[6] == "1";
    return known;
}

void writeSourceFacts(const QDir& folder, const QString& path, const SourceFacts& known)
{
    const QByteArray identity = sourceIdentity(path);
    if (identity.isEmpty())
        return;
    const clip::ClipFacts& c = known.facts;
    QSaveFile file(sourceFactsPath(folder, identity));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(identity + '\n' + known.contentHash + ' ' + QByteArray::number(int(c.container)) +
               ' ' + QByteArray::number(int(c.codec)) + ' ' + QByteArray::number(c.width) + ' ' +
               QByteArray::number(c.height) + ' ' + QByteArray::number(c.rotation) + ' ' +
               (c.soundTrack ? "1" : "0") + '\n');
    // Only a help: a cache that cannot keep it converts as before.
    file.commit();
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

bool clipConvertedBefore(const QString& path)
{
    const QDir folder(clipCacheFolder());
    const SourceFacts known = readSourceFacts(folder, path);
    if (known.contentHash.size() < 40)
        return false;
    // A part file is a conversion that has not finished.
    const QStringList entries = folder.entryList(
        {QString::fromLatin1(known.contentHash.left(40)) + QStringLiteral("-*")}, QDir::Files);
    return std::any_of(entries.cbegin(), entries.cend(), [](const QString& name) {
        return !name.contains(QLatin1String(kPartMark));
    });
}

QString clipCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/clips");
}

TClipConversion::TClipConversion(const TDesignModel& model, TargetSystem system,
                                 const ConversionProgress& progress)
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
    const QDir folder(clipCacheFolder());
    // What a clip converted before holds is known without reading it again.
    SourceFacts known = readSourceFacts(folder, file);
    if (known.contentHash.isEmpty()) {
        known.facts = soundModule().probeClip(file);
        // A clip stored as it is needs no cache folder.
        if (clip::decodes(target, known.facts))
            return;
        if (!QDir().mkpath(folder.path() + QStringLiteral("/sources")))
            throwCannotCreate(folder.path());
        known.contentHash = fileContentHash(file);
        writeSourceFacts(folder, file, known);
    }
    const clip::ClipFacts& facts = known.facts;
    if (clip::decodes(target, facts))
        return;
    const clip::FrameSize size =
        clip::convertedSize(facts.width, facts.height, facts.rotation, model.HSize, model.VSize);
    const QByteArray settings =
        QByteArray::fromStdString(clip::conversionSettings(target, size.width, size.height));
    const QString key = QString::fromLatin1(
        known.contentHash.left(40) + '-' +
        QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toHex().left(16));
    const QString entry =
        folder.filePath(key + QLatin1Char('.') + QLatin1String(clip::conversionSuffix(target)));
    if (!QFileInfo(entry).isFile()) {
        removeStaleParts(folder);
        const QString part = partName(entry);
        convertIntoEntry(file, part, entry, progress, [&](const std::function<bool(int)>& goOn) {
            soundModule().convertClip(file, part, target, size.width, size.height, goOn);
        });
    }
    file = entry;
}

} // namespace tlm
