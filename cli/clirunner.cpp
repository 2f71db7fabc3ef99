#include "cli/clirunner.h"

#include "app/application.h"
#include "app/configform.h"
#include "cli/commandline.h"
#include "cli/consoleprogress.h"
#include "distribute/nameform.h"
#include "distribute/targetsystem.h"
#include "platform/consoledialogs.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/installdir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <optional>

namespace tlm {

namespace {

void print(std::FILE* out, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    std::fflush(out);
}

// What a file looked like before a build, to tell whether the build wrote it.
struct FileStamp {
    bool exists = false;
    QDateTime modified;
    qint64 size = -1;

    static FileStamp of(const QString& path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return {};
        return {true, info.fileTime(QFileDevice::FileModificationTime), info.size()};
    }
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && modified == o.modified && size == o.size;
    }
};

int listDesign(TConfigForm& form, const CliRequest& request)
{
    if (!openDesignArgument(form, request.design))
        return 1;
    // What "S&ave" would write right now.
    form.CreateFileList();
    const QByteArray bytes = form.designList().toBytes();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        print(stderr, QStringLiteral("tessaloom: cannot write to standard output\n"));
        return 1;
    }
    return 0;
}

// The plain build of "&Save && Exit", without leaving the program.
void buildPlainScreensaver(TConfigForm& form, const QString& output)
{
    form.CreateFileList();
    try {
        form.CreateFileA(output, false);
    } catch (const std::exception& e) {
        warningBox(QStringLiteral("Unable to write file, choose other name !!"), errorMessage(e));
    }
}

int buildDesign(TConfigForm& form, ConsoleDialogs& dialogs, const CliRequest& request)
{
    if (!openDesignArgument(form, request.design))
        return 1;
    const QString output = QFileInfo(request.output).absoluteFilePath();

    QLineEdit* const edits[] = {form.TextUnderBitmap, form.TextRow1, form.TextRow2, form.TextRow3,
                                form.TextRow4};
    for (size_t i = 0; i < request.texts.size(); ++i)
        edits[i]->setText(request.texts[i]);
    if (request.hasConfigBitmap) {
        // The open dialog of "&Load BitMap ..." answers with the bitmap; an
        // empty name is a cancelled dialog.
        dialogs.setNextFile(request.configBitmap.isEmpty()
                                ? QString()
                                : QFileInfo(request.configBitmap).absoluteFilePath());
        runHandler([&form] { form.ConfigBitmapLoadClick(); });
        dialogs.setNextFile({});
    }

    std::optional<ConsoleProgress> progress;
    if (ConsoleProgress::isTerminal(stderr))
        progress.emplace(form.ZipProgressBar, stderr);

    // The system to build for, for this build only (the page's remembered
    // choice is left as it is).
    const QString system =
        request.targetSystem.isEmpty() ? targetSystemKey(hostTargetSystem()) : request.targetSystem;
    form.TargetSystemBox->setCurrentIndex(form.TargetSystemBox->findData(system));

    const FileStamp before = FileStamp::of(output);
    // Each command's save dialog answers with OUT.
    dialogs.setNextFile(output);
    switch (request.kind) {
    case BuildKind::Scr:
        if (request.plain)
            runHandler([&form, &output] { buildPlainScreensaver(form, output); });
        else
            runHandler([&form] { form.SaveScrBtnClick(); });
        break;
    case BuildKind::Zip:
        runHandler([&form] { form.SaveZipBtnClick(); });
        break;
    case BuildKind::Setup: {
        // The name dialog is answered with NAME and OK.
        const QString name = request.name;
        form.NameForm->setRunner([name](TNameForm& dialog) {
            dialog.ScreenSaverName->setText(name);
            dialog.OKBtn->click();
        });
        runHandler([&form] { form.SaveSetupBtnClick(); });
        form.NameForm->setRunner({});
        break;
    }
    }
    dialogs.setNextFile({});
    if (progress)
        progress->finish();

    const FileStamp after = FileStamp::of(output);
    if (after.exists && !(after == before))
        return 0;
    // Some failures have no message of their own (no installation folder).
    print(stderr, QStringLiteral("tessaloom: nothing was written to %1\n")
                      .arg(QDir::toNativeSeparators(output)));
    return 1;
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
        return runTessaloom(argc, argv, [&request](TConfigForm& form, ConsoleDialogs&) {
            return listDesign(form, request);
        });
    case CliCommand::Build:
        return runTessaloom(argc, argv, [&request](TConfigForm& form, ConsoleDialogs& dialogs) {
            return buildDesign(form, dialogs, request);
        });
    case CliCommand::Designer:
        break;
    }
    return runTessaloom(argc, argv);
}

} // namespace tlm
