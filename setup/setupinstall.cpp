#include "setup/setupinstall.h"

#include "platform/errors.h"
#include "platform/terminationcleanup.h"
#include "setup/openparts.h"
#include "setupcore/containercheck.h"
#include "setupcore/entryname.h"
#include "setupcore/installflow.h"

#include <QDir>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace tlm {

namespace {
const QString kDamaged = QStringLiteral("This setup package is damaged: %1");
} // namespace

long chooseScreensaverEntry(const QList<TZipEntryInfo>& entries)
{
    std::vector<std::string> names;
    for (const TZipEntryInfo& entry : entries)
        names.push_back(entry.name.toStdString());
    std::string error;
    const long index =
        setupcore::chooseScreensaverEntry(names, setupcore::SetupSystem::Linux, &error);
    if (index < 0)
        throw TError(QString::fromStdString(error));
    return index;
}

QString screensaverTitle(const QString& fileName)
{
    return QString::fromStdString(setupcore::screensaverTitle(fileName.toStdString()));
}

void TInstallPlan::setFolder(const QString& path)
{
    folder = QDir::cleanPath(path);
    target = folder + QLatin1Char('/') + fileName;
}

TInstallPlan planInstall(const TUnzipLibrary& library, QByteArrayView archive)
{
    const QList<TZipEntryInfo> entries = library.list(archive);
    TInstallPlan plan;
    plan.index = chooseScreensaverEntry(entries);
    // The data are checked as a container while their checksum is.
    setupcore::TContainerCheck container(setupcore::SetupSystem::Linux);
    try {
        library.verify(archive, plan.index, [&container](const char* data, size_t size) {
            return container.add(data, size);
        });
    } catch (const TError&) {
        if (container.problem().empty())
            throw;
    }
    if (const std::string problem = container.finish(); !problem.empty())
        throw TError(kDamaged.arg(QString::fromStdString(problem)) + QLatin1Char('.'));
    plan.fileName = QFile::decodeName(entries.at(plan.index).name);
    plan.title = screensaverTitle(plan.fileName);
    return plan;
}

QString folderProgramsProblem(const QString& folder)
{
    QString existing = QDir::cleanPath(folder);
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
        existing = QFileInfo(existing).path();
    struct statvfs fs;
    if (statvfs(QFile::encodeName(existing).constData(), &fs) != 0 || !(fs.f_flag & ST_NOEXEC))
        return {};
    return QStringLiteral("The screensaver can't be installed in %1: its file system is mounted "
                          "without the right to run programs (noexec), so the screensaver could "
                          "never start from there. Install it into another folder "
                          "($TESSALOOM_SYSTEM_DIR), or ask for the file system to be mounted "
                          "with exec.")
        .arg(folder);
}

void prepareInstallFolder(const TInstallPlan& plan)
{
    if (const QString problem = folderProgramsProblem(plan.folder); !problem.isEmpty())
        throw TError(problem);
    if (!QDir().mkpath(plan.folder))
        throw TError(QStringLiteral("The screensaver could not be installed: the folder %1 "
                                    "can't be created.")
                         .arg(plan.folder));
}

bool runInstall(const TUnzipLibrary& library, QByteArrayView archive, const TInstallPlan& plan,
                bool quiet, const std::function<bool(const QString& question)>& ask)
{
    setupcore::TInstallRequest request;
    request.title = plan.title.toStdString();
    request.folder = QDir::toNativeSeparators(plan.folder).toStdString();
    request.target = QDir::toNativeSeparators(plan.target).toStdString();
    request.quiet = quiet;
    QString failure;
    setupcore::TInstallSteps steps;
    steps.ask = [&ask](const std::string& question) {
        return ask && ask(QString::fromStdString(question));
    };
    steps.tell = [&failure](const std::string& message, bool) {
        failure = QString::fromStdString(message);
    };
    steps.prepareFolder = [&plan](std::string* error) {
        try {
            prepareInstallFolder(plan);
            return true;
        } catch (const TError& e) {
            *error = e.message().toStdString();
            return false;
        }
    };
    steps.extract = [&](bool replace, std::string* error) {
        // Ended by SIGTERM or SIGINT meanwhile, the setup leaves no part.
        const TerminationCleanup parts([&plan] { removeOwnOpenParts(plan.folder, plan.fileName); });
        try {
            return library.extractIfAbsent(archive, plan.index, plan.folder, plan.fileName, 0755,
                                           replace)
                       ? setupcore::ExtractOutcome::Written
                       : setupcore::ExtractOutcome::Exists;
        } catch (const TError& e) {
            *error = e.message().toStdString();
            return setupcore::ExtractOutcome::Failed;
        }
    };
    switch (setupcore::runInstallFlow(request, steps)) {
    case setupcore::InstallOutcome::Installed:
        return true;
    case setupcore::InstallOutcome::Cancelled:
        return false;
    case setupcore::InstallOutcome::Failed:
        break;
    }
    throw TError(failure);
}

} // namespace tlm
