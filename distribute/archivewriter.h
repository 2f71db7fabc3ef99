#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tlm {

// Progress of an archive comes in steps of this many bytes read.
inline constexpr qint64 kArchiveStepBytes = 32768;

// How writing an archive ended: empty `error` when it was written and put in
// place, else the message to show ("Error while writing the archive ...").
struct ArchiveResult {
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Writes a zip archive at `path` holding `files`, each under its bare file
// name with its modification time, deflated at the highest level; a
// screensaver (".scr") or executable file is stored as a program (0755),
// others as data (0644). An existing archive is replaced, never extended,
// and only once the new one is complete: a failure leaves it as it was and
// nothing beside it. `step` runs on the calling thread once per
// kArchiveStepBytes of each file, as it is read; a caller on a running
// application's thread keeps handling its events (but not user input)
// meanwhile. Written on libzip, in the zip module.
ArchiveResult writeArchive(const QStringList& files, const QString& path,
                           const std::function<void()>& step = {});

} // namespace tlm
