#include "platform/bundledrecord.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

namespace tlm {

namespace {
constexpr qint64 kLargestRecord = 64 * 1024;

bool isSha256Hex(const QByteArray& text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool readNumber(const QByteArray& text, qint64& value)
{
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}
} // namespace

QString bundledRecordName()
{
    return QStringLiteral(".bundled");
}

BundledRecord readBundledRecord(const QString& path)
{
    BundledRecord record;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestRecord)
        return record;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 5 || fields[0].isEmpty())
            continue;
        BundledCopy copy;
        if (!readNumber(fields[1], copy.size) || copy.size < 0 ||
            !readNumber(fields[2], copy.modifiedMs) || !isSha256Hex(fields[3]) ||
            !readNumber(fields[4], copy.sourceModifiedMs))
            continue;
        copy.sha256Hex = fields[3];
        record.insert(QString::fromUtf8(fields[0]), copy);
    }
    return record;
}

bool writeBundledRecord(const QString& path, const BundledRecord& record)
{
    QByteArray text;
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const BundledCopy& copy = it.value();
        text += it.key().toUtf8() + '\t' + QByteArray::number(copy.size) + '\t' +
                QByteArray::number(copy.modifiedMs) + '\t' + copy.sha256Hex + '\t' +
                QByteArray::number(copy.sourceModifiedMs) + '\n';
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    return out.commit();
}

} // namespace tlm
