#include "scenecore/engineargs.h"

#include <cctype>

namespace tlm::scene {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits only, in `base`, at most `limit`.
bool parseNumber(const std::string& text, unsigned base, unsigned long long limit,
                 unsigned long long* value)
{
    if (text.empty())
        return false;
    unsigned long long v = 0;
    for (const char c : text) {
        unsigned d = 16;
        if (isDigit(c))
            d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        if (d >= base || v > (limit - d) / base)
            return false;
        v = v * base + d;
    }
    *value = v;
    return true;
}

bool parseMs(const std::string& text, long long* ms)
{
    unsigned long long v = 0;
    if (!parseNumber(text, 10, kMaxArgumentMs, &v))
        return false;
    *ms = static_cast<long long>(v);
    return true;
}

bool parseSize(const std::string& text, int* w, int* h)
{
    const size_t x = text.find_first_of("xX");
    unsigned long long a = 0;
    unsigned long long b = 0;
    if (x == std::string::npos || x > 5 || text.size() - x - 1 > 5 ||
        !parseNumber(text.substr(0, x), 10, kMaxSnapshotSide, &a) ||
        !parseNumber(text.substr(x + 1), 10, kMaxSnapshotSide, &b) || a < 1 || b < 1)
        return false;
    *w = int(a);
    *h = int(b);
    return true;
}

// Options every XScreenSaver hack accepts; they mean nothing to us. The
// number of values each takes, or -1 for none of them.
int xscreensaverIgnoredOption(const std::string& arg)
{
    const std::string name = arg.compare(0, 2, "--") == 0 ? arg.substr(1) : arg;
    if (name == "-fps" || name == "-no-fps" || name == "-install")
        return 0;
    if (name == "-delay" || name == "-visual")
        return 1;
    return -1;
}

// "/s", "-S", "/p:123", "/p123": the letter, and what follows it (after an
// optional ':'). Returns 0 when `arg` is not of that form.
char windowsSwitch(const std::string& arg, std::string* rest)
{
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-') || arg.compare(0, 2, "--") == 0)
        return 0;
    const char letter = char(std::tolower(static_cast<unsigned char>(arg[1])));
    if (letter != 's' && letter != 'c' && letter != 'p')
        return 0;
    std::string tail = arg.substr(2);
    if (!tail.empty() && tail[0] == ':')
        tail = tail.substr(1);
    // "/screen" is no switch of ours; only an ID may follow the letter.
    if (!tail.empty() && !isDigit(tail[0]))
        return 0;
    *rest = tail;
    return letter;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

bool parseWindowId(const std::string& text, unsigned long long* id)
{
    unsigned long long value = 0;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!(hex ? parseNumber(text.substr(2), 16, ~0ull, &value)
              : parseNumber(text, 10, ~0ull, &value)) ||
        value == 0)
        return false;
    *id = value;
    return true;
}

TParsedArguments parseEngineArguments(const std::vector<std::string>& args,
                                      const std::string& xscreensaverWindow)
{
    TParsedArguments r;
    TEngineArguments& o = r.arguments;
    auto fail = [&r](const std::string& message) {
        r.ok = false;
        r.error = message;
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto next = [&](std::string* value) {
            if (i + 1 >= args.size())
                return false;
            *value = args[++i];
            return true;
        };
        auto windowId = [&](const std::string& id) {
            if (!parseWindowId(id, &o.windowId))
                return false;
            o.mode = TEngineMode::Embedded;
            return true;
        };
        std::string rest;
        const char letter = windowsSwitch(arg, &rest);
        if (letter == 's') {
            o.mode = TEngineMode::FullScreen;
        } else if (letter == 'c') {
            // "/c:ID" or "/c ID" names the dialog's parent; the ID is no
            // container name.
            unsigned long long parent = 0;
            if (!rest.empty())
                parseWindowId(rest, &parent);
            else if (i + 1 < args.size() && parseWindowId(args[i + 1], &parent))
                ++i;
            o.configParent = parent;
            o.mode = TEngineMode::Config;
        } else if (letter == 'p') {
            std::string id = rest;
            if (id.empty() && !next(&id))
                return fail(arg + " needs a window ID");
            if (!windowId(id))
                return fail(arg + ": not a window ID: " + id);
        } else if (arg == "--root" || arg == "-root") {
            if (xscreensaverWindow.empty())
                o.mode = TEngineMode::FullScreen;
            else if (!windowId(trimmed(xscreensaverWindow)))
                return fail("XSCREENSAVER_WINDOW is not a window ID: " + xscreensaverWindow);
        } else if (arg == "--window-id" || arg == "-window-id") {
            std::string id;
            if (!next(&id))
                return fail(arg + " needs a window ID");
            if (!windowId(id))
                return fail(arg + ": not a window ID: " + id);
        } else if (arg == "--window" || arg == "-window") {
            o.mode = TEngineMode::Window;
        } else if (arg == "--snapshot") {
            std::string ms;
            if (!next(&ms) || !next(&o.snapshotFile))
                return fail("--snapshot needs a time in milliseconds and a file");
            if (!parseMs(ms, &o.snapshotMs))
                return fail("--snapshot: not a time in milliseconds: " + ms);
            o.mode = TEngineMode::Snapshot;
        } else if (arg == "--size") {
            std::string size;
            if (!next(&size) || !parseSize(size, &o.width, &o.height))
                return fail("--size needs WIDTHxHEIGHT (1 to 16384 each)");
        } else if (arg == "--step" || arg == "--exit-after") {
            std::string ms;
            long long* value = arg == "--step" ? &o.stepMs : &o.exitAfterMs;
            if (!next(&ms) || !parseMs(ms, value) || *value < 1)
                return fail(arg + " needs a number of milliseconds");
        } else if (const int values = xscreensaverIgnoredOption(arg); values >= 0) {
            std::string value;
            if (values == 1 && !next(&value))
                return fail(arg + " needs a value");
        } else if (arg == "--on-idle") {
            std::string minutes;
            unsigned long long v = 0;
            if (!next(&minutes) || !parseNumber(minutes, 10, kMaxIdleMinutes, &v) || v < 1)
                return fail("--on-idle needs a number of minutes (1 to " +
                            std::to_string(kMaxIdleMinutes) + ")");
            o.idleMinutes = int(v);
            o.mode = TEngineMode::OnIdle;
        } else if (arg == "--print-config") {
            o.printConfig = true;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--help" || arg == "-h") {
            o.mode = TEngineMode::Help;
        } else if (arg == "--version") {
            o.mode = TEngineMode::Version;
        } else if (arg.empty() || arg[0] == '-' || (arg[0] == '/' && arg.size() == 2)) {
            return fail("unknown option " + arg);
        } else if (o.containerPath.empty()) {
            o.containerPath = arg;
        } else {
            return fail("more than one container named: " + arg);
        }
    }
    return r;
}

std::string engineUsage(const std::string& program)
{
    return "Usage: " + program +
           " [CONTAINER] [MODE]\n"
           "Plays a Tessaloom screensaver: the container it is part of, or CONTAINER.\n"
           "  /s                 full screen on every screen\n"
           "  /c                 configuration (also with no argument)\n"
           "  /p ID, /p:ID       inside the window ID\n"
           "  --root             inside XSCREENSAVER_WINDOW, else full screen\n"
           "  --window-id ID     inside the window ID\n"
           "  --window           in an ordinary window\n"
           "  --snapshot MS FILE [--size WxH]\n"
           "                     render the frame at MS milliseconds into FILE\n"
           "  --step MS          with --snapshot: run the clock up in steps of MS\n"
           "  --exit-after MS    end a run after MS milliseconds, saying how it ended\n"
           "  --print-config     with /c: print the configuration texts\n"
           "  --mute             no sound\n"
           "  --on-idle MIN      stay in the background and show the screensaver full\n"
           "                     screen whenever the session has been idle MIN minutes\n"
           "  -fps, -no-fps, -delay N, -install, -visual V\n"
           "                     given by XScreenSaver to every hack; ignored\n"
           "On SIGTERM or SIGINT it stops, cleans up and ends by that signal.\n";
}

} // namespace tlm::scene
