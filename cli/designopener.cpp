#include "cli/designopener.h"

#include "cli/openingcheck.h"
#include "design/designlistreader.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"

#include <QFileInfo>

namespace tlm {

std::unique_ptr<OpenedDesign> readDesignWithoutWindow(const QString& path)
{
    auto opened = std::make_unique<OpenedDesign>();
    // The open dialog returns an absolute path; the design is read from it.
    const QString file = QFileInfo(path).absoluteFilePath();
    try {
        TDesignList list;
        list.loadFromFile(file);
        readDesignList(list, opened->model);
    } catch (const std::exception& e) {
        showErrorReport(e);
        // The read flag stays false, which makes openDesignWithoutWindow() return before the rules
        // touch a model that may be half filled.
        opened->problems = 1;
        return opened;
    }
    opened->read = true;
    return opened;
}

std::unique_ptr<OpenedDesign> openDesignWithoutWindow(const QString& path)
{
    std::unique_ptr<OpenedDesign> opened = readDesignWithoutWindow(path);
    if (!opened->read)
        return opened;
    const OpeningOutcome outcome =
        settleOpenedDesign(opened->model, OpeningControls{}, commandLineChecks());
    for (const OpeningProblem& problem : outcome.problems)
        errorBox(problem.title, problem.detail);
    opened->problems = int(outcome.problems.size());
    return opened;
}

} // namespace tlm
