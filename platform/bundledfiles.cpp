/*
 * Fills gaps in the system directory from the bundled data folder, one named file at a time. Each
 * copy is read whole into memory before its target is opened, so a failed read leaves the target
 * path untouched.
 */
#include "platform/bundledfiles.h"

#include "platform/installdir.h"
#include "platform/systemdir.h"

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
bool copyFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // readAll() returns whatever it got before an error, so the bytes alone can't reveal a short
    // read.
    if (in.error() != QFile::NoError)
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    // Set on the temporary file before the rename, so the file appears with
    // its final bits.
    out.setPermissions(in.permissions());
    return out.commit();
}
} // namespace

QStringList installBundledFiles(const QStringList& names)
{
    QStringList installed;
    const QString from = bundledDataDirectory();
    for (const QString& name : names) {
        const QString target = systemFilePath(name);
        // exists() follows links and is false for a dangling one; the second test keeps that link
        // too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        const QString source = from + QLatin1Char('/') + name;
        if (!QFileInfo(source).isFile())
            continue;
        if (copyFile(source, target))
            installed << name;
    }
    return installed;
}

} // namespace tlm
