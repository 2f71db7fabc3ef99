#include "cli/clirunner.h"

#include "cli/commandline.h"
#include "cli/consoleprogress.h"
#include "cli/designopener.h"
#include "cli/openingcheck.h"
#include "design/designlistwriter.h"
#include "design/designsummary.h"
#include "design/picturefile.h"
#include "distribute/buildservice.h"
#include "distribute/pictureconversion.h"
#include "platform/bundledfiles.h"
#include "platform/consoledialogs.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "platform/installdir.h"
#include "platform/terminationcleanup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

namespace tlm {

namespace {

void print(std::FILE* out, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

// A build's sound conversions, each said once when it starts, however many
// builds of the run make it.
bool sayConversion(const QString& step, int)
{
    static std::mutex lock;
    static QStringList said;
    const std::lock_guard<std::mutex> guard(lock);
    if (!said.contains(step)) {
        said << step;
        print(stderr, QStringLiteral("tessaloom: %1\n").arg(step));
    }
    return true;
}

int listDesign(const CliRequest& request)
{
    const std::unique_ptr<OpenedDesign> opened = openDesignWithoutWindow(request.design);
    if (!opened->read)
        return 1;
    // What "S&ave" would write right now, problems or not.
    TDesignList list;
    writeDesignList(opened->model, list);
    const QByteArray bytes = list.toBytes();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        print(stderr, QStringLiteral("tessaloom: cannot write to standard output\n"));
        return 1;
    }
    return opened->problems > 0 ? 1 : 0;
}

// The boxes the Distribute page and "&Save && Exit" show for the same failure.
void reportFailure(const BuildRequest& request, const BuildResult& result)
{
    switch (result.error) {
    case BuildError::None:
        return;
    case BuildError::Archive:
        errorBox(result.message);
        return;
    case BuildError::Cancelled:
        print(stderr, QStringLiteral("tessaloom: %1\n").arg(result.message));
        return;
    case BuildError::NoConfigBitmap:
        warningBox(result.message);
        return;
    case BuildError::BadName:
    case BuildError::Failed:
        if (request.kind == PackageKind::Screensaver)
            warningBox(BuildResult::failedScrCaption(), result.message);
        else
            showErrorReport(result.message);
        return;
    }
}

BuildRequest buildRequestFor(const CliRequest& request, const QString& output)
{
    BuildRequest build;
    build.kind = request.kind == BuildKind::Scr   ? PackageKind::Screensaver
                 : request.kind == BuildKind::Zip ? PackageKind::Zip
                                                  : PackageKind::Setup;
    build.target = output;
    build.personalised = !request.plain;
    for (size_t i = 0; i < request.texts.size(); ++i)
        build.texts[i] = request.texts[i];
    build.setupName = request.name;
    // The system to build for, this one unless --for names another (the
    // Distribute page's remembered choice does not count here).
    if (!request.targetSystem.isEmpty())
        parseTargetSystem(request.targetSystem, &build.system);
    if (!request.maxPicture.isEmpty())
        parsePictureLimit(request.maxPicture, &build.maxPicture);
    return build;
}

// Builds what the Distribute page's buttons (or, plain, "&Save && Exit")
// build, from the design as the pages left it after opening it. True when
// the build says it wrote the target.
bool buildFiles(const TDesignModel& model, const CliRequest& request, const QString& output)
{
    const BuildRequest build = buildRequestFor(request, output);
    if (BuildResult checked = TBuildService::checkConfigBitmap(model, build); !checked.ok()) {
        reportFailure(build, checked);
        return false;
    }
    if (build.kind == PackageKind::Setup) {
        // An empty name leaves the name dialog open: nothing is built.
        if (build.setupName.isEmpty())
            return false;
        if (BuildResult checked = TBuildService::checkSetupName(build.setupName, build.system);
            !checked.ok()) {
            reportFailure(build, checked);
            return false;
        }
    }

    std::optional<ConsoleProgress> progress;
    if (build.kind != PackageKind::Screensaver && ConsoleProgress::isTerminal(stderr)) {
        progress.emplace(stderr);
        progress->start();
    }
    TBuildService service;
    service.onArchiveStep = [&progress] {
        if (progress)
            progress->step();
    };
    service.onConversion = sayConversion;
    service.onArchiveStarted = [&progress](int steps) {
        if (progress)
            progress->setMaximum(steps);
    };
    TDesignList list;
    writeDesignList(model, list);
    const BuildResult result = service.build(model, list, build);
    if (progress)
        progress->finish();
    reportFailure(build, result);
    return result.ok() && result.written;
}

void printNothingWritten(const QString& output)
{
    print(stderr, QStringLiteral("tessaloom: nothing was written to %1\n")
                      .arg(QDir::toNativeSeparators(output)));
}

// The "Config" bitmap the request names, on the model; the problem of one
// that cannot be used, to be shown when the build gets that far.
QString takeConfigBitmap(const CliRequest& request, TDesignModel& model)
{
    // An empty bitmap name is a cancelled "&Load BitMap ..." dialog.
    if (!request.hasConfigBitmap || request.configBitmap.isEmpty())
        return {};
    const QString path = QFileInfo(request.configBitmap).absoluteFilePath();
    try {
        checkPictureFile(path);
    } catch (const TError& e) {
        return e.message();
    }
    model.ConfigBitmapFile = path;
    return {};
}

bool sameDesign(const TDesignModel& a, const TDesignModel& b)
{
    TDesignList first;
    TDesignList second;
    writeDesignList(a, first);
    writeDesignList(b, second);
    return first.lines() == second.lines();
}

// A screensaver written while the opening checks still run, as if its sounds
// and clip play: put in place only once the checks have passed and left the
// design as guessed. Silent; true when the target was written. Anything else
// (a check that fails, a build that fails) leaves the target as it was, for
// the build in the usual order to report.
bool buildAhead(const TDesignModel& read, const CliRequest& request, const QString& output,
                TOpeningCheck& check)
{
    try {
        TDesignModel guess = read;
        if (!settleAssumingMediaPlay(guess).problems.isEmpty())
            return false;
        const TDesignModel settled = guess;
        if (!takeConfigBitmap(request, guess).isEmpty())
            return false;
        BuildRequest build = buildRequestFor(request, output);
        build.mayReplaceTarget = [&check, &settled] {
            return check.outcome().problems.isEmpty() && sameDesign(check.model(), settled);
        };
        TBuildService service;
        service.onConversion = sayConversion;
        TDesignList list;
        writeDesignList(guess, list);
        const BuildResult result = service.build(guess, list, build);
        return result.ok() && result.written;
    } catch (...) {
        return false;
    }
}

int buildDesign(const CliRequest& request)
{
    const QString output = QFileInfo(request.output).absoluteFilePath();
    const std::unique_ptr<OpenedDesign> opened = readDesignWithoutWindow(request.design);
    if (!opened->read) {
        printNothingWritten(output);
        return 1;
    }
    // Checking the design's sounds and clip loads the media libraries,
    // which takes about as long as writing a screensaver of 100 MB: one is
    // written meanwhile, and kept only when the checks agree.
    TOpeningCheck check(opened->model);
    const bool built =
        request.kind == BuildKind::Scr && buildAhead(opened->model, request, output, check);
    const OpeningOutcome& outcome = check.outcome();
    for (const OpeningProblem& problem : outcome.problems)
        errorBox(problem.title, problem.detail);
    // The designer would build what it shows after its messages; a build
    // from the command line is not made from a design that had any.
    if (!outcome.problems.isEmpty()) {
        printNothingWritten(output);
        return 1;
    }
    TDesignModel& model = check.model();
    // A loaded logo or clip the screensaver type leaves out is worth a word;
    // the build goes on, as asked.
    if (const QString note = leftOutNote(model); !note.isEmpty())
        print(stderr, QStringLiteral("tessaloom: note: %1\n").arg(note));
    // A screensaver written ahead had a usable bitmap: there is nothing to say.
    if (built)
        return 0;
    if (const QString problem = takeConfigBitmap(request, model); !problem.isEmpty())
        errorBox(QStringLiteral("ImageFile of wrong type"), problem);

    bool written = false;
    runHandler([&] { written = buildFiles(model, request, output); });
    if (written)
        return 0;
    // Some failures have no message of their own (no installation folder).
    printNothingWritten(output);
    return 1;
}

// A run of list or build: no window and no widget, so an application for
// images and files is all it needs; messages go to standard error.
template <typename Command> int runWindowless(char** argv, Command command)
{
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaloom"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALOOM_VERSION));
    // A fresh install has no engine template or unzip library in the system
    // directory yet; ones that are there stay unless they are our own
    // untouched copies of an older bundle.
    installBundledFiles();
    setDialogs(std::make_unique<ConsoleDialogs>());
    try {
        return command();
    } catch (const std::exception& e) {
        print(stderr, QStringLiteral("tessaloom: %1\n").arg(errorMessage(e)));
        return 1;
    }
}

} // namespace

int runCommandLine(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CliRequest request = parseCommandLine(arguments);
    if (!request.error.isEmpty()) {
        print(stderr, QStringLiteral("tessaloom: %1\n\n").arg(request.error) + shortUsageText());
        return 2;
    }
    switch (request.command) {
    case CliCommand::Help:
        print(stdout, usageText());
        return 0;
    case CliCommand::Version: {
        int one = 1;
        QCoreApplication app(one, argv);
        print(stdout, QStringLiteral("tessaloom " TESSALOOM_VERSION "\nbundled data: %1\n")
                          .arg(QDir::toNativeSeparators(bundledDataDirectory())));
        return 0;
    }
    case CliCommand::List:
        return runWindowless(argv, [&request] { return listDesign(request); });
    case CliCommand::Build:
        // Interrupted or terminated, a build ends as a failed one does.
        endBySignalAfterCleanup();
        return runWindowless(argv, [&request] { return buildDesign(request); });
    case CliCommand::Designer:
        break;
    }
    // Starting the designer is no command of the command line.
    return 2;
}

} // namespace tlm
