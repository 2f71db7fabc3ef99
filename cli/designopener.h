#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "design/designopening.h"

#include <QString>

#include <exception>
#include <memory>
#include <thread>

namespace tlm {

// A design opened as the designer's "&Load" opens one, but without any
// window: read, then settled by the rules the pages follow, from controls
// as a designer just started has them. Every problem has been shown as the
// designer shows it (message boxes through the installed dialogs).
struct OpenedDesign {
    TDesignModel model;
    // False when the design could not be read at all.
    bool read = false;
    // How many problems opening it showed; 0 for a design opened cleanly.
    int problems = 0;
};

std::unique_ptr<OpenedDesign> openDesignWithoutWindow(const QString& path);

// Only the reading of it: a design that cannot be read has been reported,
// one that can is not settled yet.
std::unique_ptr<OpenedDesign> readDesignWithoutWindow(const QString& path);

// The opening rules applied to a copy of a design just read, on a thread of
// their own: checking a sound or a clip loads the media libraries, which
// takes longer than writing a screensaver, and nothing waits for it until
// the outcome is asked for.
class TOpeningCheck {
public:
    explicit TOpeningCheck(const TDesignModel& read);
    ~TOpeningCheck();
    TOpeningCheck(const TOpeningCheck&) = delete;
    TOpeningCheck& operator=(const TOpeningCheck&) = delete;

    // Wait for the checks; raise what the rules raised, if anything.
    const OpeningOutcome& outcome();
    TDesignModel& model();

private:
    void wait();

    TDesignModel m_model;
    OpeningOutcome m_outcome;
    std::exception_ptr m_error;
    std::thread m_thread;
};

// The same rules with checks that pass every sound and clip unopened (and
// read pictures as opening does): the design as opening leaves it when its
// media can all be played.
OpeningOutcome settleAssumingMediaPlay(TDesignModel& model);

} // namespace tlm
