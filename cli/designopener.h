#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"

#include <QString>

#include <memory>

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

} // namespace tlm
