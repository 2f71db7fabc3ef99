#include "cli/designopener.h"

#include "design/designfilechecks.h"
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
        settleOpenedDesign(opened->model, OpeningControls{}, designFileChecks());
    for (const OpeningProblem& problem : outcome.problems)
        errorBox(problem.title, problem.detail);
    opened->problems = int(outcome.problems.size());
    return opened;
}

TOpeningCheck::TOpeningCheck(const TDesignModel& read)
    : m_model(read)
{
    m_thread = std::thread([this] {
        try {
            m_outcome = settleOpenedDesign(m_model, OpeningControls{}, designFileChecks());
        } catch (...) {
            m_error = std::current_exception();
        }
    });
}

TOpeningCheck::~TOpeningCheck()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TOpeningCheck::wait()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_error)
        std::rethrow_exception(m_error);
}

const OpeningOutcome& TOpeningCheck::outcome()
{
    wait();
    return m_outcome;
}

TDesignModel& TOpeningCheck::model()
{
    wait();
    return m_model;
}

OpeningOutcome settleAssumingMediaPlay(TDesignModel& model)
{
    DesignFileChecks checks = designFileChecks();
    checks.sound = [](const QString&) {};
    checks.video = [](const QString&) {};
    return settleOpenedDesign(model, OpeningControls{}, checks);
}

} // namespace tlm
