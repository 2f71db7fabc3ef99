#include "setupcore/installflow.h"

namespace tlm::setupcore {

InstallOutcome runInstallFlow(const TInstallRequest& request, const TInstallSteps& steps)
{
    if (request.confirm && !request.quiet &&
        !steps.ask("Install the screensaver \"" + request.title + "\" into\n" + request.folder +
                   "?"))
        return InstallOutcome::Cancelled;
    std::string error;
    if (!steps.prepareFolder(&error)) {
        steps.tell(error, true);
        return InstallOutcome::Failed;
    }
    ExtractOutcome written = steps.extract(request.quiet, &error);
    if (written == ExtractOutcome::Exists) {
        if (!steps.ask("A screensaver named \"" + request.title + "\" is already installed as " +
                       request.target + ".\nReplace it?"))
            return InstallOutcome::Cancelled;
        written = steps.extract(true, &error);
    }
    if (written != ExtractOutcome::Written) {
        steps.tell(error, true);
        return InstallOutcome::Failed;
    }
    return InstallOutcome::Installed;
}

} // namespace tlm::setupcore
