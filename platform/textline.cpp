/*
 * Turns stored lines into text and back, trying UTF-8 before Latin-1: the bytes C3 A9 and the
 * single byte E9 both read as "é".
 */
#include "platform/textline.h"

#include <QStringDecoder>

namespace tlm {

QString decodeTextLine(QByteArrayView bytes)
{
    // Plain ASCII, the common case, is both.
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes);
    // Stateless makes a sequence cut off at the end an error instead of input kept for a later
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray encodeTextLine(const QString& line)
{
    return line.toUtf8();
}

} // namespace tlm
