#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tlm {

// Every file the program reads is opened this way: with O_NONBLOCK, so that
// a named pipe cannot make the open wait for a writer, and checked with fstat
// on the open descriptor (not on the name, which could change in between),
// so that a device, a pipe, a socket or a folder is refused before a single
// byte is read. A symbolic link to a regular file is followed as before.

// What kind of thing a non-regular file is, for messages ("a named pipe").
QString fileKindName(unsigned mode);

// Opens `path` read-only into `file` when it is a regular file. False with
// `why` set otherwise: the system's reason, or "it is not a regular file (a
// named pipe)". `file` keeps the descriptor and closes it.
bool openRegularFile(QFile& file, const QString& path, QString* why = nullptr);

// Reads the whole of a regular file of at most `limit` bytes. False with
// `why` set when it can't be opened, is no regular file, is larger than
// `limit` or a read fails.
bool readRegularFile(const QString& path, qint64 limit, QByteArray* bytes, QString* why = nullptr);

// All the bytes of `file` (open for reading); null when it cannot be read.
QByteArray readAllBytes(QFile& file);

// Writes all of `bytes`, again after a short write, so that a failure is
// one the system reported and file.errorString() gives its cause ("No space
// left on device") instead of "Unknown error". False when not all was written.
bool writeFully(QFileDevice& file, const QByteArray& bytes);

// Why `path` must not be written as a target: it names (or a symbolic link
// names) something that exists and is not a regular file, such as a device
// or a named pipe, which a build would replace by a regular file. Empty when
// writing is fine: a new name, a regular file, or a link to one.
QString targetProblem(const QString& path);

} // namespace tlm
