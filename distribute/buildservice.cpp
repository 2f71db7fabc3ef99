#include "distribute/buildservice.h"

#include "distribute/archivewriter.h"
#include "distribute/clipconversion.h"
#include "distribute/containerwriter.h"
#include "distribute/pictureconversion.h"
#include "distribute/scratchfolder.h"
#include "distribute/setuppackage.h"
#include "distribute/soundconversion.h"
#include "platform/errors.h"
#include "platform/installdir.h"
#include "platform/regularfile.h"
#include "platform/setupname.h"
#include "platform/systemdir.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <exception>

namespace tlm {

namespace {

// The container inside an archive takes the archive's name with ".scr" for
// ".zip". Cutting four characters off whatever was typed would turn "Pk"
// into a nameless ".scr" and "Fireworks" into "Firew.scr", so only a real
// ".zip" ending is replaced.
QString zipEntryName(const QString& archive)
{
    QString name = QFileInfo(archive).fileName();
    if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".scr");
}

// Removes an intermediate file when the operation that made it ends,
// however it ends.
class ScratchFile {
public:
    explicit ScratchFile(QString path)
        : m_path(std::move(path))
    {
        QFile::remove(m_path);
    }
    ~ScratchFile() { QFile::remove(m_path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

BuildResult failure(BuildError error, const QString& message)
{
    BuildResult result;
    result.error = error;
    result.message = message;
    return result;
}

} // namespace

BuildResult TBuildService::checkConfigBitmap(const TDesignModel& model, const BuildRequest& request)
{
    if (request.personalised && model.ConfigBitmapFile.isEmpty())
        return failure(BuildError::NoConfigBitmap,
                       QStringLiteral("Please choose a 'Config' bitmap !!"));
    return {};
}

BuildResult TBuildService::checkSetupName(const QString& name, TargetSystem system)
{
    // The setup program of that system installs by the same rule.
    const setupcore::SetupSystem installsOn = system == TargetSystem::Windows
                                                  ? setupcore::SetupSystem::Windows
                                                  : setupcore::SetupSystem::Linux;
    if (const QString problem = setupNameProblem(name, installsOn); !problem.isEmpty())
        return failure(BuildError::BadName, problem);
    return {};
}

bool TBuildService::buildContainerFile(const TDesignModel& model, const TDesignList& designList,
                                       const BuildRequest& request, const QString& path,
                                       BuildResult& result, const std::function<bool()>& mayReplace)
{
    const pictures::PictureTarget pictureTarget = request.system == TargetSystem::Windows
                                                      ? pictures::PictureTarget::Windows
                                                      : pictures::PictureTarget::Linux;
    // The picture step asks between its conversions whether to stop.
    TConversionStep conversions;
    QString step;
    bool stop = false;
    conversions.onProgress = [this, &step, &stop](const QString& message) {
        step = message;
        stop = onConversion && !onConversion(step, 0);
    };
    conversions.cancelled = [this, &step, &stop] {
        return stop || (!step.isEmpty() && onConversion && !onConversion(step, 100));
    };
    auto plan = [&](const QString& picture) {
        if (auto item = pictureConversion(picture, pictureTarget, request.maxPicture))
            conversions.add(std::move(*item));
    };
    if (request.personalised)
        plan(model.ConfigBitmapFile);
    if (model.ImageScr) {
        plan(model.ImageFile);
        if (model.MaskLoaded)
            plan(model.MaskFile);
    }
    if (model.BgEnabled) {
        for (int i = 0; i < qBound(0, model.BgImgCount, TDesignModel::kBgPlaces); ++i)
            plan(model.Bg[size_t(i)].BgFileName);
    }
    // The scratch folder is made only when something goes through it.
    conversions.run(conversions.count() > 0 ? scratchDirectory() : QString());

    ContainerSources sources;
    sources.pictureTarget = pictureTarget;
    sources.storedPicture = [&conversions](const QString& p) { return conversions.storedFile(p); };
    sources.templatePath = engineTemplatePath(request.system);
    sources.designList = designList;
    sources.personalised = request.personalised;
    sources.configBitmapFile = model.ConfigBitmapFile;
    sources.texts = request.texts;
    const TSoundConversion sounds(model, request.system, onConversion);
    const TClipConversion clip(sounds.model(), request.system, onConversion);
    sources.scratchDirectory = scratchDirectoryIfMade();
    const ContainerImage image = writeContainer(clip.model(), sources, path, mayReplace);
    result.payloadEnd = image.payloadEnd;
    return image.replacedTarget;
}

bool TBuildService::archive(const QString& container, const QString& archivePath, qint64 payloadEnd,
                            BuildResult& result)
{
    if (onArchiveStarted)
        onArchiveStarted(qMax(0, int(payloadEnd / kArchiveStepBytes)));
    const ArchiveResult written = writeArchive({container}, archivePath, onArchiveStep);
    if (onArchiveEnded)
        onArchiveEnded();
    if (written.ok())
        return true;
    result.error = BuildError::Archive;
    result.message = written.error;
    return false;
}

BuildResult TBuildService::build(const TDesignModel& model, const TDesignList& designList,
                                 const BuildRequest& request)
{
    if (BuildResult checked = checkConfigBitmap(model, request); !checked.ok())
        return checked;
    if (request.kind == PackageKind::Setup) {
        if (BuildResult checked = checkSetupName(request.setupName, request.system); !checked.ok())
            return checked;
    }
    // However the build ends; a build that made no scratch folder has not
    // swept yet.
    const auto sweep = qScopeGuard(&removeStaleScratchFoldersOnce);
    BuildResult result;
    try {
        switch (request.kind) {
        case PackageKind::Screensaver:
            if (!buildContainerFile(model, designList, request, request.target, result,
                                    request.mayReplaceTarget))
                return result;
            break;
        case PackageKind::Zip: {
            if (const QString problem = targetProblem(request.target); !problem.isEmpty())
                throwCannotCreate(request.target, problem);
            ScratchFile container(scratchFilePath(zipEntryName(request.target)));
            buildContainerFile(model, designList, request, container.path(), result);
            if (!archive(container.path(), request.target, result.payloadEnd, result))
                return result;
            break;
        }
        case PackageKind::Setup: {
            // Parts that cannot fit are refused before the long work, not after.
            const QString folder = installationFolder();
            const QString setupPath = setupProgramPath(request.system);
            const QString libraryPath = unzipLibraryPath(request.system);
            if (!folder.isEmpty())
                checkSetupParts(QFileInfo(setupPath).size(), setupPath,
                                QFileInfo(libraryPath).size(), libraryPath);
            // Both scratch files are removed first: an archive left by an
            // earlier failed operation must never reach this package.
            ScratchFile zipped(scratchFilePath(QStringLiteral("temp.zip")));
            {
                ScratchFile container(scratchFilePath(request.setupName + QStringLiteral(".scr")));
                buildContainerFile(model, designList, request, container.path(), result);
                if (!archive(container.path(), zipped.path(), result.payloadEnd, result))
                    return result;
            }
            // No installation recorded: no package, as when its key is missing.
            if (folder.isEmpty())
                return result;
            const QByteArray setup = readWholeFile(setupPath);
            const QByteArray library = readWholeFile(libraryPath);
            QFile setupFile(setupPath);
            writeSetupPackage(request.target, setup, setupPath, library, libraryPath, zipped.path(),
                              setupFile.permissions());
            break;
        }
        }
    } catch (const TBuildCancelled&) {
        result.error = BuildError::Cancelled;
        result.message = QStringLiteral("The build was cancelled");
        result.written = false;
        return result;
    } catch (const std::exception& e) {
        result.error = BuildError::Failed;
        result.message = errorMessage(e);
        result.written = false;
        return result;
    }
    result.written = result.ok();
    return result;
}

} // namespace tlm
