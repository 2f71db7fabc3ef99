#include "app/application.h"

#include "app/aboutbox.h"
#include "app/configform.h"
#include "design/designfilechecks.h"
#include "platform/afterfirstpaint.h"
#include "platform/bundledfiles.h"
#include "platform/errorreport.h"
#include "platform/fileicon.h"
#include "platform/installdir.h"
#include "platform/mediamodule/mediamodule.h"
#include "platform/pluginfreestyle.h"
#include "platform/qtdialogs.h"
#include "platform/systemdir.h"
#include "platform/video/clipopenedahead.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tlm {

bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "tessaloom: no display available; start it under a desktop session "
                             "or with: xvfb-run -a tessaloom\n");
        return false;
    }
#endif
    return true;
}

namespace {

// The designer takes one design file at most; toolkit options are gone by now.
bool designerArguments(QString& design)
{
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (const QString& a : args) {
        if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            std::fprintf(stderr, "tessaloom: unknown option %s (see tessaloom --help)\n",
                         a.toLocal8Bit().constData());
            return false;
        }
    }
    if (args.size() > 1) {
        std::fprintf(stderr, "tessaloom: one design file at most (see tessaloom --help)\n");
        return false;
    }
    design = args.value(0);
    return true;
}

QIcon programIcon()
{
    // The bundled data holds it, in the build tree and installed alike; it
    // is read only when a desktop asks for the window's icon. The icon
    // theme (where the installed launcher's icon is) is asked only without
    // it: looking through a theme costs more than the rest of the start.
    const QString bundled = bundledDataDirectory() + QStringLiteral("/tessaloom.png");
    if (QFileInfo::exists(bundled))
        return fileIcon(bundled);
    return QIcon::fromTheme(QStringLiteral("tessaloom"));
}

} // namespace

bool openDesignArgument(TConfigForm& form, const QString& path)
{
    try {
        form.openDesignFromDesktop(path);
        return true;
    } catch (const std::exception& e) {
        showErrorReport(e);
        return false;
    }
}

void setApplicationIdentity()
{
    QApplication::setApplicationName(QStringLiteral("tessaloom"));
    // No display name: the desktop would append it to every window title
    // ("Tessaloom Error — Tessaloom 1.3"); the main window's title is the
    // application title, and the boxes keep the titles they are given.
    QApplication::setApplicationVersion(QStringLiteral(TESSALOOM_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaloom"));
    QApplication::setWindowIcon(programIcon());
}

void setApplicationStyle()
{
    QApplication::setStyle(new TPluginFreeStyle(QApplication::style()));
}

int runTessaloom(int argc, char** argv)
{
    if (!displayAvailable())
        return 1;
    try {
        QApplication app(argc, argv);
        setApplicationStyle();
        // The desktop's boxes; for checks of an installation they go to
        // standard error, and the designer leaves through "&Exit" as soon as
        // it has started.
        const bool exitAfterStart = qEnvironmentVariableIsSet("TESSALOOM_EXIT_AFTER_START");
        if (!exitAfterStart)
            setDialogs(std::make_unique<QtDialogs>());
        QString design;
        if (!designerArguments(design))
            return 2;
        setApplicationIdentity();

        // A design with a clip or sounds loads the media libraries as it
        // opens, which takes longer than building the window: they load on
        // a thread of their own meanwhile. The clip the first opening checks
        // is opened on that thread too.
        const OpeningMedia workingCopy = openingMedia(systemFilePath(QStringLiteral("tlm2.ini")));
        const OpeningMedia argument = design.isEmpty() ? OpeningMedia() : openingMedia(design);
        const QString firstClip = workingCopy.clip.isEmpty() ? argument.clip : workingCopy.clip;
        TClipOpenedAhead clipAhead;
        std::optional<TMediaModulePreload> preload;
        if (workingCopy.needsModule || argument.needsModule) {
            preload.emplace([&clipAhead, firstClip] {
                if (!firstClip.isEmpty())
                    clipAhead.open(firstClip);
            });
        }

        TConfigForm form;
        if (preload)
            form.setClipOpenedAhead(
                [&preload, &clipAhead](const QString& path, TVideoDecoder& into) {
                    preload->wait();
                    return clipAhead.take(path, into);
                });
        TAboutBox about(&form);
        // The working copy, then a design named on the command line (as if
        // "&Load" had been used), are opened once the window is on the
        // screen: the first page shows nothing of the design, and the window
        // need not wait for the design's files to be checked (or for the
        // media libraries, still loading meanwhile).
        form.deferFormShow();
        form.show();
        // A fresh install has no engine template or unzip library in the
        // system directory yet; ones that are there are the user's and stay.
        // They are copied once the window is up, before any handler runs.
        QTimer::singleShot(0, &form, [] { installBundledFiles(); });
        afterFirstPaint(form, [&form, &design, exitAfterStart] {
            runHandler([&form] { form.FormShow(); });
            if (!design.isEmpty())
                openDesignArgument(form, design);
            if (exitAfterStart)
                runHandler([&form] { form.BtnExitClick(); });
        });
        const int rc = app.exec();
        form.FormDestroy();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaloom: %s\n", e.what());
        return 1;
    }
}

} // namespace tlm
