#pragma once

#include "design/designfilechecks.h"
#include "design/designmodel.h"
#include "design/designopening.h"

#include <exception>
#include <thread>

namespace tlm {

// The checks a design opened without a window runs: those of the designer,
// but a clip the cache holds a conversion of is taken as it is.
DesignFileChecks commandLineChecks();

// The opening rules applied to a copy of a design just read, on a thread of
// their own: checking a sound or a clip loads the media libraries, which
// takes about as long as writing a screensaver of 100 MB, and nothing waits
// for it until the outcome is asked for.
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
