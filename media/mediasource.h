#pragma once

#include <QByteArray>
#include <QString>

namespace tlm {

// Where a clip or a track lies: `length` bytes at `offset` of a file (the
// whole file when `length` is negative), or, without a path, `bytes`.
struct TMediaSource {
    QString path;
    qint64 offset = 0;
    qint64 length = -1;
    QByteArray bytes;

    static TMediaSource file(const QString& path) { return {path, 0, -1, {}}; }
    // A short name for messages.
    QString describe() const;
};

} // namespace tlm
