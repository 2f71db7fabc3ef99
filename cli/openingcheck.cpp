#include "cli/openingcheck.h"

#include "distribute/clipconversion.h"

namespace tlm {

DesignFileChecks commandLineChecks()
{
    DesignFileChecks checks = designFileChecks();
    checks.video = [open = checks.video](const QString& path) {
        if (!clipConvertedBefore(path))
            open(path);
    };
    return checks;
}

TOpeningCheck::TOpeningCheck(const TDesignModel& read)
    : m_model(read)
{
    m_thread = std::thread([this] {
        try {
            m_outcome = settleOpenedDesign(m_model, OpeningControls{}, commandLineChecks());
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
    // Only the first call joins; later ones find nothing to join and rethrow the same stored
    // error.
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
