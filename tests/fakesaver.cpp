// A stand-in for a screensaver program at the front of a test container:
// appends its arguments as one line to $HOME/started, then waits until it is
// stopped, as a screensaver does (an idle watcher, --on-idle, ends at once).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* home = std::getenv("HOME");
    if (!home)
        return 1;
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += std::string(i > 1 ? " " : "") + argv[i];
    if (std::FILE* f = std::fopen((std::string(home) + "/started").c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
    if (argc > 1 && std::string(argv[1]) == "--on-idle")
        return 0;
    sleep(60);
    return 0;
}
