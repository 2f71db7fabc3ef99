#pragma once

#include <functional>
#include <string>

// The steps every setup program takes to install its screensaver, with the
// system's calls passed in: how it asks, how it tells, how it writes.
namespace tlm::setupcore {

enum class ExtractOutcome { Written, Exists, Failed };
enum class InstallOutcome { Installed, Failed, Cancelled };

struct TInstallRequest {
    std::string title;    // "Night Sky"
    std::string folder;   // where it goes, as shown
    std::string target;   // folder and file name, as shown
    bool confirm = false; // ask before anything is written
    bool quiet = false;   // replace without asking
};

struct TInstallSteps {
    // A yes/no question; true for yes.
    std::function<bool(const std::string& question)> ask;
    // A message; `error` for a failure.
    std::function<void(const std::string& message, bool error)> tell;
    // Makes the folder and checks that it can hold a program; false with `error`.
    std::function<bool(std::string* error)> prepareFolder;
    // Writes the screensaver; Exists when one of its name is there and
    // `replace` is false.
    std::function<ExtractOutcome(bool replace, std::string* error)> extract;
};

// Asks (unless quiet), prepares the folder, writes, and asks before
// replacing an installed screensaver of the same name. A failure is told
// once; a "no" leaves everything as it was.
InstallOutcome runInstallFlow(const TInstallRequest& request, const TInstallSteps& steps);

} // namespace tlm::setupcore
