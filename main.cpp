#include "app/application.h"
#include "cli/clirunner.h"
#include "cli/commandline.h"
#include "platform/utf8locale.h"

int main(int argc, char** argv)
{
    tlm::useUtf8Locale();
    if (argc > 1 && tlm::isCliCommand(QString::fromLocal8Bit(argv[1])))
        return tlm::runCommandLine(argc, argv);
    return tlm::runTessaloom(argc, argv);
}
