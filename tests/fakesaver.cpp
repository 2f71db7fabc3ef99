// A stand-in for a screensaver program at the front of a test container:
// appends its arguments as one line to $HOME/started, then waits until it is
// stopped, as a screensaver does.
#include <cstdio>
#include <cstdlib>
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
    sleep(60);
    return 0;
}
