#include "platform/installdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#ifndef TESSALOOM_INSTALLED_DATA_DIR
#define TESSALOOM_INSTALLED_DATA_DIR "../lib/tessaloom/data"
#endif

namespace tlm {

QString bundledDataDirectory()
{
    const QString override = qEnvironmentVariable("TESSALOOM_DATA_DIR");
    if (!override.isEmpty())
        return QDir::cleanPath(override);
    QString exeDir = QCoreApplication::applicationDirPath();
    // applicationDirPath() is empty while no application object exists.
    if (exeDir.isEmpty())
        exeDir = QDir::currentPath();
    // Build tree: bin/tessaloom-data; install: where the install rules put
    // it, relative to the executable (normally bin/../lib/tessaloom/data).
    const QString beside = exeDir + QStringLiteral("/" TESSALOOM_DATA_DIR_NAME);
    if (QDir(beside).exists())
        return QDir::cleanPath(beside);
    // The last resort is returned without checking that it exists, so a caller may receive a
    // missing folder.
    return QDir::cleanPath(exeDir + QStringLiteral("/" TESSALOOM_INSTALLED_DATA_DIR));
}

QString readInstallDirectorySetting()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("Halvorn"), QStringLiteral("TessaloomSetup"));
    return settings.value(QStringLiteral("Install_Directory")).toString();
}

QString installationFolder()
{
    const QString setting = readInstallDirectorySetting();
    return setting.isEmpty() ? bundledDataDirectory() : setting;
}

} // namespace tlm
