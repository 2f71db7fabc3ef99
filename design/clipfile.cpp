#include "design/clipfile.h"

#include <QStringList>

namespace tlm {

QString clipFileFilter()
{
    const QStringList suffixes = {"mp4", "mov", "m4v",  "mkv", "webm", "avi",
                                  "ts",  "mts", "m2ts", "mpg", "mpeg"};
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    return QStringLiteral("Video clips (%1)|%2|Avi Video *.avi|*.avi")
        .arg(patterns.join(QLatin1Char(' ')), patterns.join(QLatin1Char(';')));
}

} // namespace tlm
