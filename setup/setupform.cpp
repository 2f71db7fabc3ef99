#include "setup/setupform.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/qtdialogs.h"
#include "platform/systemdir.h"
#include "setup/idlestart.h"
#include "setup/ownlibrary.h"
#include "setup/uninstall.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tlm {

namespace {
const QString kSetupTitle = QStringLiteral("Tessaloom Setup");

// The installed path as a shell command: quoted when it holds more than
// plain characters.
QString howToRun(const TInstallPlan& plan)
{
    const QString path = QDir::toNativeSeparators(plan.target);
    // xscreensaverCommand answers with an empty value for a path that is relative or holds other
    // than plain characters, so it serves here as the test for whether quoting is needed.
    if (!xscreensaverCommand(plan.target).isEmpty())
        return path;
    QString quoted = path;
    // Inside single quotes the shell has no escape, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString installedText(const TInstallPlan& plan, bool listed)
{
    QString text = QStringLiteral("%1 is installed as %2.\nTry it full screen with: %3 /s")
                       .arg(plan.title, QDir::toNativeSeparators(plan.target), howToRun(plan));
    if (listed)
        text += QStringLiteral("\nIt is in your XScreenSaver list of screensavers.");
    return text;
}

// Adds the screensaver to ~/.xscreensaver; a problem there is reported but
// does not undo the installation. True when the list holds it afterwards.
bool addToXScreenSaver(const TInstallPlan& plan)
{
    const QString settings = xscreensaverSettingsPath();
    try {
        const QString command = xscreensaverCommand(plan.folder + QStringLiteral("/x")).isEmpty()
                                    ? plan.target
                                    : installXScreenSaverName(plan);
        switch (addToXScreenSaverFile(settings, plan.title, command)) {
        case XScreenSaverEdit::Added:
        case XScreenSaverEdit::AlreadyListed:
            return true;
        case XScreenSaverEdit::NoProgramsList:
            warningBox(QStringLiteral("%1 has no list of programs, and XScreenSaver's own list "
                                      "was not found; start XScreenSaver's settings once, then "
                                      "add %2 there.")
                           .arg(settings, plan.target));
            return false;
        case XScreenSaverEdit::CantQuote:
            warningBox(QStringLiteral("The path %1 can't be written into %2; add it there by "
                                      "hand.")
                           .arg(plan.target, settings));
            return false;
        }
    } catch (const std::exception& e) {
        warningBox(errorMessage(e));
    }
    return false;
}

// Writes the autostart entry and starts the watcher; a problem there is
// reported but does not undo the installation.
bool startWhenIdle(const TInstallPlan& plan, int minutes)
{
    try {
        installIdleStart(plan.target, plan.title, minutes);
        return true;
    } catch (const std::exception& e) {
        warningBox(errorMessage(e));
    }
    return false;
}

QString idleText(int minutes)
{
    return QStringLiteral("\nIt starts when the computer is idle for %1 minutes (%2).")
        .arg(minutes)
        .arg(idleAutostartPath());
}

QString uninstalledText(const QString& title, const QStringList& removed)
{
    return QStringLiteral("%1 is uninstalled: removed %2.")
        .arg(title, removed.join(QStringLiteral(", ")));
}
} // namespace

TSetupForm::TSetupForm(const TUnzipLibrary& library, QByteArrayView archive,
                       const TInstallPlan& plan, QWidget* parent)
    : QDialog(parent)
    , m_library(library)
    , m_archive(archive)
    , m_plan(plan)
{
    setWindowTitle(kSetupTitle);
    auto* layout = new QVBoxLayout(this);
    m_nameLabel = new QLabel(QStringLiteral("Screensaver: %1").arg(plan.title), this);
    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_targetLabel = new QLabel(
        QStringLiteral("Installs to: %1").arg(QDir::toNativeSeparators(plan.target)), this);
    m_targetLabel->setObjectName(QStringLiteral("TargetLabel"));
    m_targetLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_chkXScreenSaver = new QCheckBox(
        QStringLiteral("Add it to my XScreenSaver list (%1)").arg(xscreensaverSettingsPath()),
        this);
    m_chkXScreenSaver->setObjectName(QStringLiteral("ChkXScreenSaver"));
    const bool hasList = hasXScreenSaverList(xscreensaverSettingsPath());
    m_chkXScreenSaver->setChecked(hasList);
    m_chkXScreenSaver->setEnabled(hasList);
    if (!hasList)
        m_chkXScreenSaver->setToolTip(QStringLiteral("No XScreenSaver settings with a list of "
                                                     "programs were found."));
    // The session starts the saver after this many idle minutes.
    m_chkIdleStart =
        new QCheckBox(QStringLiteral("Start this screensaver when the computer is idle for"), this);
    m_chkIdleStart->setObjectName(QStringLiteral("ChkIdleStart"));
    m_idleMinutes = new QSpinBox(this);
    m_idleMinutes->setObjectName(QStringLiteral("IdleMinutes"));
    m_idleMinutes->setRange(1, kMaxIdleMinutes);
    m_idleMinutes->setValue(kDefaultIdleMinutes);
    m_idleMinutes->setSuffix(QStringLiteral(" minutes"));
    m_idleMinutes->setEnabled(false);
    connect(m_chkIdleStart, &QCheckBox::toggled, m_idleMinutes, &QWidget::setEnabled);
    auto* idle = new QHBoxLayout;
    idle->addWidget(m_chkIdleStart);
    idle->addWidget(m_idleMinutes);
    idle->addStretch();
    // The result names long paths: a box that wraps them anywhere and is
    // tall enough for the lines of a result, so that nothing is cut off.
    m_resultText = new QPlainTextEdit(this);
    m_resultText->setObjectName(QStringLiteral("ResultText"));
    m_resultText->setReadOnly(true);
    m_resultText->setFrameShape(QFrame::NoFrame);
    m_resultText->setBackgroundRole(QPalette::Window);
    m_resultText->viewport()->setAutoFillBackground(false);
    m_resultText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_resultText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultText->setMinimumHeight(6 * m_resultText->fontMetrics().lineSpacing());
    m_resultText->setMinimumWidth(48 * m_resultText->fontMetrics().averageCharWidth());
    m_installBtn = new QPushButton(QStringLiteral("&Install"), this);
    m_installBtn->setObjectName(QStringLiteral("InstallBtn"));
    m_installBtn->setDefault(true);
    m_uninstallBtn = new QPushButton(QStringLiteral("&Uninstall"), this);
    m_uninstallBtn->setObjectName(QStringLiteral("UninstallBtn"));
    m_uninstallBtn->setToolTip(QStringLiteral("Removes the installed %1").arg(plan.title));
    m_uninstallBtn->setVisible(QFileInfo(plan.target).isFile());
    m_cancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_uninstallBtn);
    buttons->addStretch();
    buttons->addWidget(m_installBtn);
    buttons->addWidget(m_cancelBtn);
    // Names come from the package: never read them as markup.
    for (QLabel* label : {m_nameLabel, m_targetLabel})
        label->setTextFormat(Qt::PlainText);
    layout->addWidget(m_nameLabel);
    layout->addWidget(m_targetLabel);
    layout->addWidget(m_chkXScreenSaver);
    layout->addLayout(idle);
    layout->addWidget(m_resultText);
    layout->addLayout(buttons);
    onButtonClick(m_installBtn, this, [this] { InstallBtnClick(); });
    onButtonClick(m_uninstallBtn, this, [this] { UninstallBtnClick(); });
    onButtonClick(m_cancelBtn, this, [this] { CancelBtnClick(); });
}

void TSetupForm::InstallBtnClick()
{
    try {
        if (!runInstall(m_library, m_archive, m_plan, false, askYesNo)) {
            m_resultText->setPlainText(QStringLiteral("Nothing was installed."));
            return;
        }
    } catch (const std::exception& e) {
        errorBox(errorMessage(e));
        finish(1, QStringLiteral("Nothing was installed: %1").arg(errorMessage(e)));
        return;
    }
    const bool listed = m_chkXScreenSaver->isChecked() && addToXScreenSaver(m_plan);
    const bool idle = m_chkIdleStart->isChecked() && startWhenIdle(m_plan, m_idleMinutes->value());
    finish(0,
           installedText(m_plan, listed) + (idle ? idleText(m_idleMinutes->value()) : QString()));
}

void TSetupForm::UninstallBtnClick()
{
    if (!askYesNo(QStringLiteral("Remove the installed screensaver \"%1\" (%2)?")
                      .arg(m_plan.title, QDir::toNativeSeparators(m_plan.target))))
        return;
    try {
        const QStringList removed = uninstallScreensaver(m_plan.folder, m_plan.fileName);
        m_resultText->setPlainText(uninstalledText(m_plan.title, removed));
        m_uninstallBtn->setVisible(false);
    } catch (const std::exception& e) {
        errorBox(errorMessage(e));
        m_resultText->setPlainText(errorMessage(e));
    }
}

void TSetupForm::CancelBtnClick()
{
    // This one button serves as Cancel and later as Close, so the dialog result follows the stored
    // code. Before an installation that code is 2, which is also what closing the window by other
    // means leaves behind.
    done(m_exitCode == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void TSetupForm::finish(int exitCode, const QString& result)
{
    m_exitCode = exitCode;
    m_resultText->setPlainText(result);
    m_installBtn->setEnabled(false);
    m_uninstallBtn->setVisible(false);
    m_chkXScreenSaver->setEnabled(false);
    m_chkIdleStart->setEnabled(false);
    m_idleMinutes->setEnabled(false);
    m_cancelBtn->setText(QStringLiteral("&Close"));
    m_cancelBtn->setDefault(true);
}

namespace {
bool isQuietOption(const char* arg)
{
    return !std::strcmp(arg, "/q") || !std::strcmp(arg, "/Q") || !std::strcmp(arg, "--quiet");
}

void printUsage(std::FILE* to)
{
    std::fprintf(to,
                 "Usage: setup.exe [/q | --quiet] [--xscreensaver] [--idle MIN] [--package FILE]\n"
                 "       setup.exe --uninstall NAME\n"
                 "Installs the screensaver of this setup package into the system folder.\n"
                 "  /q, --quiet      install without asking (replaces one of the same name)\n"
                 "  --xscreensaver   with /q: also add it to ~/.xscreensaver's list\n"
                 "  --idle MIN       with /q: start it when the computer is idle for MIN\n"
                 "                   minutes (an autostart entry, started now too)\n"
                 "  --uninstall NAME remove the installed screensaver NAME and what its\n"
                 "                   install added (its XScreenSaver and autostart entries)\n"
                 "  --package FILE   install from the setup package FILE instead of this\n"
                 "                   program's own file (one that may not be run)\n"
                 "Exit status: 0 installed, 1 failed, 2 cancelled.\n");
}
} // namespace

int runSetup(int argc, char** argv, const QString& packagePath)
{
    bool quiet = false;
    bool xscreensaver = false;
    int idleMinutes = 0;
    QString uninstallName;
    QString package = packagePath;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (isQuietOption(arg)) {
            quiet = true;
        } else if (!std::strcmp(arg, "--xscreensaver")) {
            xscreensaver = true;
        } else if (!std::strcmp(arg, "--idle")) {
            char* end = nullptr;
            const long minutes = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
            if (i + 1 >= argc || *end || minutes < 1 || minutes > kMaxIdleMinutes) {
                std::fprintf(stderr, "setup.exe: --idle needs the minutes, 1 to %d\n",
                             kMaxIdleMinutes);
                printUsage(stderr);
                return 1;
            }
            idleMinutes = int(minutes);
            ++i;
        } else if (!std::strcmp(arg, "--uninstall")) {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                std::fprintf(stderr, "setup.exe: --uninstall needs the screensaver's name\n");
                printUsage(stderr);
                return 1;
            }
            uninstallName = QString::fromUtf8(argv[++i]);
        } else if (!std::strcmp(arg, "--package")) {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                std::fprintf(stderr, "setup.exe: --package needs the file of a setup package\n");
                printUsage(stderr);
                return 1;
            }
            package = QFile::decodeName(argv[++i]);
        } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h") ||
                   !std::strcmp(arg, "/?")) {
            printUsage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "setup.exe: unknown option %s\n", arg);
            printUsage(stderr);
            return 1;
        }
    }
    // Removing needs neither a window nor the package's archive.
    if (!uninstallName.isEmpty())
        quiet = true;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!quiet && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "setup.exe: no display available; run it under a desktop session, "
                             "or install without a window: setup.exe /q\n");
        return 1;
    }
#endif
    // A quiet install needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (quiet)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    // The designer's name, so the system folder is the designer's.
    QCoreApplication::setApplicationName(QStringLiteral("tessaloom"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALOOM_VERSION));
    if (!quiet)
        setDialogs(std::make_unique<QtDialogs>());

    try {
        if (!uninstallName.isEmpty()) {
            const QStringList removed = uninstallScreensaver(systemDirectoryPath(), uninstallName);
            std::printf("%s\n", uninstalledText(screensaverTitle(uninstallName), removed)
                                    .toLocal8Bit()
                                    .constData());
            return 0;
        }
        const TSetupPackage setupPackage(package);
        // A package that is run brings its library; one that is only read
        // never supplies code: this program's own library reads it.
        if (!looksLikeLibrary(setupPackage.library().toByteArray()))
            throw TError(QStringLiteral("This setup package is damaged: it holds no unzip "
                                        "library at %1.")
                             .arg(kSetupLibraryOffset));
        const TUnzipLibrary library(package == packagePath ? setupPackage.library().toByteArray()
                                                           : ownUnzipLibrary(packagePath));
        // Everything is checked before the system folder is even created.
        TInstallPlan plan = planInstall(library, setupPackage.archive());
        plan.setFolder(systemDirectoryPath());
        if (quiet) {
            runInstall(library, setupPackage.archive(), plan, true);
            const bool listed = xscreensaver && addToXScreenSaver(plan);
            const bool idle = idleMinutes > 0 && startWhenIdle(plan, idleMinutes);
            std::printf("%s\n",
                        (installedText(plan, listed) + (idle ? idleText(idleMinutes) : QString()))
                            .toLocal8Bit()
                            .constData());
            return 0;
        }
        TSetupForm form(library, setupPackage.archive(), plan);
        form.show();
        form.exec();
        return form.exitCode();
    } catch (const std::exception& e) {
        errorBox(errorMessage(e));
        return 1;
    }
}

} // namespace tlm
