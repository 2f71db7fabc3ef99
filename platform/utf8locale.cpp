#include "platform/utf8locale.h"

#include <langinfo.h>
#include <stdlib.h>

#include <clocale>
#include <cstring>
#include <string>

namespace tlm {

void useUtf8Locale()
{
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    // The same language with UTF-8 ("de_DE@euro" -> "de_DE.UTF-8"), else C.UTF-8.
    std::string name = std::setlocale(LC_CTYPE, nullptr);
    name = name.substr(0, name.find_first_of(".@"));
    name += ".UTF-8";
    if (!std::setlocale(LC_CTYPE, name.c_str())) {
        name = "C.UTF-8";
        if (!std::setlocale(LC_CTYPE, name.c_str()))
            return; // Qt says what it can't do
    }
    // Qt reads the locale from the environment again.
    const char* all = getenv("LC_ALL");
    setenv(all && *all ? "LC_ALL" : "LC_CTYPE", name.c_str(), 1);
}

} // namespace tlm
