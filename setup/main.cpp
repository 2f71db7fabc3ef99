#include "platform/terminationcleanup.h"
#include "platform/utf8locale.h"
#include "setup/setupform.h"

#include <QString>

int main(int argc, char** argv)
{
    tlm::useUtf8Locale();
    // Before any thread starts: an install ended by a signal cleans up first.
    tlm::endBySignalAfterCleanup();
    // The package is this program's own file, whatever it is called now.
    return tlm::runSetup(argc, argv, QStringLiteral("/proc/self/exe"));
}
