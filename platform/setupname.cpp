/*
 * Checks a screensaver name against a row of rules and returns the message for the first one
 * broken, or an empty string. The order decides the wording: a zero character would also fail the
 * control character test, so it is looked for before that.
 */
#include "platform/setupname.h"

#include <QFile>

namespace tlm {

QString setupNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("The screensaver name is empty");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The screensaver name \"%1\" cannot be a file name").arg(name);
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("The screensaver name \"%1\" contains a path separator; it must be "
                              "a plain file name")
            .arg(name);
    if (name.contains(QChar(0)))
        return QStringLiteral("The screensaver name contains a zero character; it must be a "
                              "plain file name");
    for (const QChar c : name) {
        // The category test adds U+0080 to U+009F, which the two number tests let through.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return QStringLiteral("The screensaver name contains a control character (code %1); "
                                  "it must be a plain file name")
                .arg(c.unicode());
    }
    if (name.contains(QLatin1Char(':')))
        return QStringLiteral("The screensaver name \"%1\" contains a colon, which a file name "
                              "can't hold everywhere it may be installed")
            .arg(name);
    // The limit counts encoded bytes, not characters. It is 255 - 4 - 15 = 236, so in UTF-8 118
    // letters "ä" fit, while 119 make 238 bytes and are refused.
    const qsizetype bytes = QFile::encodeName(name).size();
    if (bytes > kMaxSetupNameBytes)
        return QStringLiteral("The screensaver name is %1 bytes long; it may be at most %2 "
                              "bytes")
            .arg(bytes)
            .arg(kMaxSetupNameBytes);
    return {};
}

} // namespace tlm
