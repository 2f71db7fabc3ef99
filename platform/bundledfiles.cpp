#include "platform/bundledfiles.h"

#include "platform/bundledrecord.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tlm {

QStringList bundledSystemFiles()
{
    return {QStringLiteral("entlm.dll"), QStringLiteral("Unzdll.dll")};
}

namespace {
QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The file's SHA-256, or an empty text when it cannot be read.
QByteArray fileSha256Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

qint64 modifiedMs(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

// Copies the bundled file over the target atomically, keeping the bundled
// file's permission bits; on success describes the copy for the record.
bool copyFile(const QString& from, const QString& to, BundledCopy& copy)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFile::NoError)
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    // Set on the temporary file before the rename, so the file appears with
    // its final bits.
    out.setPermissions(in.permissions());
    if (!out.commit())
        return false;
    copy.size = bytes.size();
    copy.modifiedMs = modifiedMs(QFileInfo(to));
    copy.sha256Hex = sha256Hex(bytes);
    copy.sourceModifiedMs = modifiedMs(QFileInfo(from));
    return true;
}

// Whether the target still holds exactly the copy we recorded installing.
// Size and mtime unchanged is taken as untouched; otherwise the bytes decide,
// and a same-bytes copy with a new mtime updates the record so that the next
// start does not hash it again.
bool isOurUntouchedCopy(const QFileInfo& target, BundledCopy& copy, bool& recordChanged)
{
    if (target.isSymLink() || !target.isFile() || target.size() != copy.size)
        return false;
    if (modifiedMs(target) == copy.modifiedMs)
        return true;
    if (fileSha256Hex(target.filePath()) != copy.sha256Hex)
        return false;
    copy.modifiedMs = modifiedMs(target);
    recordChanged = true;
    return true;
}

enum class BundleChange { Same, Differs, Unreadable };

// Whether the bundled file now differs from the copy we installed. An
// unchanged size and mtime spare hashing it; a same-bytes bundle with a new
// mtime updates the record so that the next start does not hash it again.
BundleChange bundleChange(const QFileInfo& source, BundledCopy& copy, bool& recordChanged)
{
    if (source.size() != copy.size)
        return BundleChange::Differs;
    if (modifiedMs(source) == copy.sourceModifiedMs)
        return BundleChange::Same;
    const QByteArray hash = fileSha256Hex(source.filePath());
    if (hash.isEmpty())
        return BundleChange::Unreadable;
    if (hash != copy.sha256Hex)
        return BundleChange::Differs;
    copy.sourceModifiedMs = modifiedMs(source);
    recordChanged = true;
    return BundleChange::Same;
}
} // namespace

QStringList installBundledFiles(const QStringList& names)
{
    QStringList installed;
    const QString from = bundledDataDirectory();
    const QString recordPath = systemFilePath(bundledRecordName());
    BundledRecord record = readBundledRecord(recordPath);
    bool recordChanged = false;
    for (const QString& name : names) {
        const QString source = from + QLatin1Char('/') + name;
        const QFileInfo sourceInfo(source);
        if (!sourceInfo.isFile())
            continue;
        const QFileInfo target(systemFilePath(name));
        if (target.exists() || target.isSymLink()) {
            // Only our own untouched copy is ever replaced; a file without an
            // entry (the user's, or one an older version installed) stays.
            const auto entry = record.find(name);
            if (entry == record.end() ||
                !isOurUntouchedCopy(target, entry.value(), recordChanged) ||
                bundleChange(sourceInfo, entry.value(), recordChanged) != BundleChange::Differs)
                continue;
        }
        BundledCopy copy;
        if (!copyFile(source, target.filePath(), copy))
            continue;
        record.insert(name, copy);
        recordChanged = true;
        installed << name;
    }
    if (recordChanged)
        writeBundledRecord(recordPath, record);
    return installed;
}

} // namespace tlm
