#include "cli/clirunner.h"
#include "cli/commandline.h"
#include "platform/errors.h"
#include "platform/mediamodule/designermodule.h"
#include "platform/utf8locale.h"

#include <cstdio>

int main(int argc, char** argv)
{
    tlm::useUtf8Locale();
    if (argc > 1 && tlm::isCliCommand(QString::fromLocal8Bit(argv[1])))
        return tlm::runCommandLine(argc, argv);
    try {
        return tlm::designerModule().run(argc, argv);
    } catch (const tlm::TError& e) {
        std::fprintf(stderr, "tessaloom: %s\n", qPrintable(e.message()));
        return 1;
    }
}
