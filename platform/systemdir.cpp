#include "platform/systemdir.h"

#include <QDir>
#include <QStandardPaths>

namespace tlm {

QString systemDirectoryPath()
{
    QString dir = qEnvironmentVariable("TESSALOOM_SYSTEM_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/tessaloom");
    return QDir::cleanPath(dir);
}

QString systemDirectory()
{
    const QString dir = systemDirectoryPath();
    QDir().mkpath(dir);
    return dir;
}

QString systemFilePath(const QString& fileName)
{
    return QDir::toNativeSeparators(systemDirectory() + QLatin1Char('/') + fileName);
}

} // namespace tlm
