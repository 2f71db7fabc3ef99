#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "distribute/targetsystem.h"
#include "formats/picturebaseline.h"

#include <QString>

#include <array>
#include <functional>

namespace tlm {

enum class PackageKind { Screensaver, Zip, Setup };

// What is built besides the design, and where to.
struct BuildRequest {
    PackageKind kind = PackageKind::Screensaver;
    QString target;
    // With the "Config" bitmap and texts; the plain build has neither.
    bool personalised = true;
    std::array<QString, 5> texts; // Text1 .. Text5
    QString setupName;            // the screensaver's name in a setup package
    // The system it is built for: only the engine template, setup program
    // and unzip library differ.
    TargetSystem system = hostTargetSystem();
    // A screensaver only: asked once it is written in full, before it
    // replaces the target. False gives it up and leaves the target as it
    // was; the result then has no error and says nothing was written.
    std::function<bool()> mayReplaceTarget;
    // The largest picture stored; larger ones are scaled to fit.
    pictures::PictureLimit maxPicture = pictures::kDefaultPictureLimit;
};

enum class BuildError {
    None,
    NoConfigBitmap, // a personalised build, but no "Config" bitmap chosen
    BadName,        // the setup name is no plain file name
    Failed,         // a file could not be read, made or written; the message says which
    Archive,        // the archive could not be written; the message says why
    Cancelled,      // cancelled while converting; nothing written
};

struct BuildResult {
    BuildError error = BuildError::None;
    QString message;
    // Where the container's payload ends; 0 until a container was assembled.
    qint64 payloadEnd = 0;
    // False after a failure, and for a setup package without a recorded
    // installation (nothing to take the setup program from).
    bool written = false;
    bool ok() const { return error == BuildError::None; }
    // The caption a failed .scr build is shown under, by the Distribute page,
    // "&Save && Exit" and the command line alike.
    static QString failedScrCaption()
    {
        return QStringLiteral("Unable to write file, choose other name !!");
    }
};

// Builds the distributable files of a design, free of widgets: a
// screensaver container, a zip holding one, or a setup package. Every
// failure comes back as a value; no half-written file is left behind and an
// existing target stays as it was.
class TBuildService {
public:
    // Called once an archive starts, with the number of progress steps it
    // will report; then once per step, and once as the archive has ended,
    // written or not.
    std::function<void(int steps)> onArchiveStarted;
    std::function<void()> onArchiveStep;
    std::function<void()> onArchiveEnded;
    // Called while the build converts a picture, a track or a clip its target
    // cannot take as it is: the step ("Converting beach.heic") and its share
    // done (0 as it starts). False cancels the build, which then ends as
    // Cancelled and writes nothing.
    std::function<bool(const QString& step, int percent)> onConversion;

    // The checks that come before a target is chosen.
    static BuildResult checkConfigBitmap(const TDesignModel& model, const BuildRequest& request);
    static BuildResult checkSetupName(const QString& name, TargetSystem system);

    // Both checks, then the build. `designList` is the design list as the
    // writer just made it from `model`.
    BuildResult build(const TDesignModel& model, const TDesignList& designList,
                      const BuildRequest& request);

private:
    // False when `mayReplace` gave the container up.
    bool buildContainerFile(const TDesignModel& model, const TDesignList& designList,
                            const BuildRequest& request, const QString& path, BuildResult& result,
                            const std::function<bool()>& mayReplace = {});
    bool archive(const QString& container, const QString& archivePath, qint64 payloadEnd,
                 BuildResult& result);
};

} // namespace tlm
