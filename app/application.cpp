#include "app/application.h"

#include "app/aboutbox.h"
#include "app/configform.h"
#include "platform/audio/mediabackend.h"
#include "platform/bundledfiles.h"
#include "platform/errorreport.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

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

int runTessaloom(int argc, char** argv)
{
    if (!displayAvailable())
        return 1;
    chooseMediaBackend();
    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("tessaloom"));
        QApplication::setApplicationDisplayName(QString::fromLatin1(kAppTitle));
        QApplication::setApplicationVersion(QStringLiteral(TESSALOOM_VERSION));
        // A fresh install has no engine template or unzip library in the
        // system directory yet; ones that are there are the user's and stay.
        installBundledFiles();

        TConfigForm form;
        TAboutBox about(&form);
        form.show();
        const int rc = app.exec();
        form.FormDestroy();
        return rc;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaloom: %s\n", e.what());
        return 1;
    }
}

} // namespace tlm
