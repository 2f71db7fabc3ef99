#pragma once

#include "formats/version.h"
#include "platform/errors.h"

#include <exception>
#include <utility>

namespace tlm {

// The standard error report: the message and a full stop in an OK box with the
// stop icon, titled with the application title. The program goes on.
void showErrorReport(const std::exception& e);
void showErrorReport(const QString& message);

// Runs an event handler so that an error escaping it reaches the report
// instead of unwinding through the event loop.
template <typename F> void runHandler(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        showErrorReport(e);
    }
}

// Wraps a handler for connect(): connect(btn, &QPushButton::clicked, this,
// handler([this] { SaveScrBtnClick(); }));
template <typename F> auto handler(F f)
{
    return [f](auto&&...) { runHandler(f); };
}

} // namespace tlm
