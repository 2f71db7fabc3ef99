#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tlm {

// Text files of ours (design lists, the working copy, a container's index
// and design block) are written in UTF-8. A line is read as UTF-8 when it
// is valid UTF-8, else as Latin-1, one character per byte: files written by
// earlier versions, which stored Latin-1, read as they always did.
QString decodeTextLine(QByteArrayView bytes);
QByteArray encodeTextLine(const QString& line);

} // namespace tlm
