#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace tlm {

// What the designer itself put into the system directory, so that a later
// version can tell its own untouched copy (safe to upgrade) from a file the
// user put or changed there (kept). One line per file name:
//   NAME <tab> SIZE <tab> MTIME-MS <tab> SHA-256 hex <tab> SOURCE-MTIME-MS
// The source's mtime only spares hashing an unchanged bundle at each start.
struct BundledCopy {
    qint64 size = -1;
    qint64 modifiedMs = 0;
    QByteArray sha256Hex;
    qint64 sourceModifiedMs = 0;
};
using BundledRecord = QMap<QString, BundledCopy>;

// The record's name in the system directory: a hidden name that no design,
// the working copy or a bundled file uses.
QString bundledRecordName();

// A missing, unreadable or damaged record reads as empty, and a damaged line
// as no entry: a file without an entry counts as the user's.
BundledRecord readBundledRecord(const QString& path);
// Written atomically; false when it could not be.
bool writeBundledRecord(const QString& path, const BundledRecord& record);

} // namespace tlm
