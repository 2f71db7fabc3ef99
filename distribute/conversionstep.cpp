#include "distribute/conversionstep.h"

#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tlm {

TConversionStep::~TConversionStep()
{
    removeConverted();
}

void TConversionStep::removeConverted()
{
    for (const auto& [source, converted] : m_converted)
        QFile::remove(converted);
    m_converted.clear();
}

void TConversionStep::add(TConversionItem item)
{
    // A file named twice (a background used again) is converted once.
    for (const TConversionItem& known : m_items) {
        if (known.source == item.source)
            return;
    }
    m_items.push_back(std::move(item));
}

void TConversionStep::run(const QString& folder)
{
    const QDir dir(folder);
    int n = 0;
    for (const TConversionItem& item : m_items) {
        if (cancelled && cancelled()) {
            removeConverted();
            throw TBuildCancelled{};
        }
        if (onProgress)
            onProgress(QStringLiteral("Converting %1").arg(QFileInfo(item.source).fileName()));
        const QString target =
            dir.filePath(QStringLiteral("converted-%1.%2").arg(n++).arg(item.suffix));
        QFile::remove(target);
        try {
            item.convert(item.source, target);
        } catch (...) {
            QFile::remove(target);
            removeConverted();
            throw;
        }
        m_converted[item.source] = target;
    }
    if (cancelled && cancelled()) {
        removeConverted();
        throw TBuildCancelled{};
    }
}

QByteArray fileContentHash(const QString& path)
{
    QFile source;
    if (!openRegularFile(source, path))
        throwCannotOpen(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&source))
        throwCannotOpen(path);
    return hash.result().toHex();
}

void convertIntoEntry(const QString& source, const QString& part, const QString& entry,
                      const ConversionProgress& progress,
                      const std::function<void(const std::function<bool(int)>& goOn)>& convert)
{
    const QString step = QStringLiteral("Converting %1").arg(QFileInfo(source).fileName());
    bool cancelled = false;
    const auto goOn = [&](int percent) {
        cancelled = cancelled || (progress && !progress(step, percent));
        return !cancelled;
    };
    if (!goOn(0))
        throw TBuildCancelled{};
    try {
        convert(goOn);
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

QString TConversionStep::storedFile(const QString& source) const
{
    const auto found = m_converted.find(source);
    return found == m_converted.end() ? source : found->second;
}

} // namespace tlm
