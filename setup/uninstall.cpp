#include "setup/uninstall.h"

#include "platform/errors.h"
#include "platform/setupname.h"
#include "setup/idlestart.h"
#include "setup/xscreensaverlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tlm {

QStringList uninstallScreensaver(const QString& folder, const QString& name)
{
    const QString fileName =
        name.endsWith(QStringLiteral(".scr"), Qt::CaseInsensitive) ? name : name + ".scr";
    const QString title = screensaverTitle(fileName);
    // The name is a file name in the folder, never a way out of it.
    if (const QString problem = setupNameProblem(title); !problem.isEmpty())
        throw TError(QStringLiteral("Nothing was removed: %1.").arg(problem));
    TInstallPlan plan;
    plan.fileName = fileName;
    plan.title = title;
    plan.setFolder(folder);
    const QFileInfo installed(plan.target);
    if (!installed.isFile() || installed.isSymLink())
        throw TError(QStringLiteral("No screensaver named \"%1\" is installed in %2.")
                         .arg(title, QDir::toNativeSeparators(plan.folder)));

    QStringList removed;
    const QString link = plan.folder + QLatin1Char('/') + xscreensaverFileName(fileName);
    const bool ownLink = link != plan.target && QFileInfo(link).isSymLink() &&
                         QFileInfo(link).canonicalFilePath() == installed.canonicalFilePath();
    const QString settings = xscreensaverSettingsPath();
    for (const QString& command : {link, plan.target})
        if ((command == plan.target || ownLink) && removeFromXScreenSaverFile(settings, command))
            removed << QStringLiteral("its entry in %1").arg(settings);
    if (removeIdleStart(plan.target))
        removed << QStringLiteral("its autostart entry %1").arg(idleAutostartPath());
    if (const qint64 watcher = endIdleWatcher(plan.target))
        removed << QStringLiteral("its running idle watcher (process %1)").arg(watcher);
    if (ownLink && QFile::remove(link))
        removed << link;
    if (!QFile::remove(plan.target))
        throw TError(QStringLiteral("%1 could not be removed.").arg(plan.target));
    removed.prepend(plan.target);
    return removed;
}

} // namespace tlm
