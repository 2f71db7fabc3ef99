// Leaving the program through its two exit commands.
#include "app/configform.h"

#include "distribute/buildservice.h"
#include "distribute/distributepage.h"
#include "editor/videopage.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/systemdir.h"

#include <QCoreApplication>
#include <QTimer>

namespace tlm {

void TConfigForm::BtnSaveExitClick()
{
    CreateFileList();
    m_saveDialog.Filter = QStringLiteral("ScreenSaver *.scr|*.scr");
    m_saveDialog.FileName = systemFilePath(QStringLiteral("*.scr"));
    if (m_saveDialog.Execute()) {
        BuildRequest request =
            m_distributePage->buildRequest(PackageKind::Screensaver, m_saveDialog.FileName);
        request.personalised = false;
        const BuildResult result = m_distributePage->runBuild(request);
        if (!result.ok()) {
            warningBox(BuildResult::failedScrCaption(), result.message);
            return;
        }
    } else if (!askYesNo(QStringLiteral("Really want to quit without saving changes !?"))) {
        return;
    }
    leaveProgram();
}

// Asks nothing: the design goes into the working copy, which the next start looks for.
void TConfigForm::BtnExitClick()
{
    CreateFileList();
    leaveProgram();
}

void TConfigForm::leaveProgram()
{
    m_designList.saveToFile(systemFilePath(QStringLiteral("tlm2.ini")));
    if (m_model.videoLoaded())
        m_videoPage->OnVideoDisable();
    m_quitRequested = true;
    // Only a request: this handler finishes before the window goes.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// runTessaloom calls this after the event loop has ended, when leaveProgram no longer needs the
// list.
void TConfigForm::FormDestroy()
{
    m_designList.clear();
}

} // namespace tlm
