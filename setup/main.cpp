#include "platform/utf8locale.h"
#include "setup/setupform.h"

#include <QString>

int main(int argc, char** argv)
{
    tlm::useUtf8Locale();
    // The package is this program's own file, whatever it is called now.
    return tlm::runSetup(argc, argv, QStringLiteral("/proc/self/exe"));
}
