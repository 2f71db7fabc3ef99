/*
 * Turns the command line into a TArguments. parseArguments walks the list once, asks windowsSwitch
 * whether an argument is a one-letter switch, and otherwise compares it with the long options
 * before trying it as a container path. Numbers go through parseNumber, which checks digits and
 * limit together. A later mode option replaces an earlier one, and the first error stops the walk,
 * so the output may then be partly filled.
 */
#include "windows/engine/arguments.h"

#include <cwctype>

namespace tlm::win {

namespace {

// The largest signed 32-bit value, a little under 25 days in milliseconds.
constexpr long long kMaxSnapshotMs = 2147483647;

// Writes the value only on success, so a caller's default survives bad text. Signs, spaces and an
// empty string are refused.
bool parseNumber(const std::wstring& text, int base, unsigned long long limit,
                 unsigned long long* value)
{
    if (text.empty())
        return false;
    unsigned long long v = 0;
    for (const wchar_t c : text) {
        int d = -1;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        if (d < 0)
            return false;
        // The limit is checked after each digit rather than at the end: with 16384, "20000" passes
        // as 2000 and fails at its fifth digit.
        v = v * unsigned(base) + unsigned(d);
        if (v > limit)
            return false;
    }
    *value = v;
    return true;
}

bool parseSize(const std::wstring& text, int* w, int* h)
{
    // "1920x1080" splits at index 4 into "1920" and "1080". A second "x" stays in the right half,
    // where parseNumber refuses it; a missing side is empty and is refused too.
    const size_t x = text.find_first_of(L"xX");
    unsigned long long a = 0;
    unsigned long long b = 0;
    if (x == std::wstring::npos || !parseNumber(text.substr(0, x), 10, 16384, &a) ||
        !parseNumber(text.substr(x + 1), 10, 16384, &b) || a < 1 || b < 1)
        return false;
    *w = int(a);
    *h = int(b);
    return true;
}

// "/s", "-S", "/p:123", "/p123": the letter and what follows it (after an
// optional ':'); 0 when `arg` is not of that form.
wchar_t windowsSwitch(const std::wstring& arg, std::wstring* rest)
{
    // Long options begin with "--" and are left to the comparisons in parseArguments.
    if (arg.size() < 2 || (arg[0] != L'/' && arg[0] != L'-') || arg.compare(0, 2, L"--") == 0)
        return 0;
    const wchar_t letter = wchar_t(std::towlower(arg[1]));
    if (letter != L's' && letter != L'c' && letter != L'p')
        return 0;
    std::wstring tail = arg.substr(2);
    if (!tail.empty() && tail[0] == L':')
        tail = tail.substr(1);
    // What follows the letter must start with a digit. This keeps words from passing as switches:
    // "/pictures/a" leaves "ictures/a", gives 0 and can still be taken as a path.
    if (!tail.empty() && !(tail[0] >= L'0' && tail[0] <= L'9'))
        return 0;
    *rest = tail;
    return letter;
}

} // namespace

bool parseWindowHandle(const std::wstring& text, unsigned long long* value)
{
    // The limit leaves the top four bits clear, so one more hexadecimal digit still fits before
    // the check. A bare "0x" has only two characters and goes to the decimal branch, which refuses
    // its "x".
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        return parseNumber(text.substr(2), 16, ~0ull >> 4, value);
    return parseNumber(text, 10, ~0ull / 10, value);
}

bool parseArguments(const std::vector<std::wstring>& args, TArguments* out, std::wstring* error)
{
    TArguments& o = *out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // Takes the following argument as an option's value and moves the loop past it; at the end
        // of the list it leaves the index alone.
        auto next = [&](std::wstring* value) {
            if (i + 1 >= args.size())
                return false;
            *value = args[++i];
            return true;
        };
        std::wstring rest;
        const wchar_t letter = windowsSwitch(arg, &rest);
        if (letter == L's') {
            o.mode = TRunMode::FullScreen;
        } else if (letter == L'c') {
            // The parent is optional: text that is no handle leaves it 0. The next argument is
            // consumed only when it parses as a handle, so in "/c design.scr" the path is still
            // there for the next turn of the loop.
            unsigned long long parent = 0;
            if (!rest.empty())
                parseWindowHandle(rest, &parent);
            else if (i + 1 < args.size() && parseWindowHandle(args[i + 1], &parent))
                ++i;
            o.parentWindow = parent;
            o.mode = TRunMode::Config;
        } else if (letter == L'p') {
            std::wstring id = rest;
            if (id.empty() && !next(&id)) {
                *error = arg + L" needs a window handle";
                return false;
            }
            // Unlike "/c", a preview must have a valid handle, as it has nowhere else to draw.
            if (!parseWindowHandle(id, &o.parentWindow)) {
                *error = arg + L": not a window handle: " + id;
                return false;
            }
            o.mode = TRunMode::Preview;
        } else if (arg == L"--window") {
            o.mode = TRunMode::Window;
        } else if (arg == L"--snapshot") {
            std::wstring ms;
            unsigned long long v = 0;
            // The order of the two calls sets the order on the command line: time first, then
            // file. The time is parsed afterwards, so a bad number gets its own message.
            if (!next(&ms) || !next(&o.snapshotFile)) {
                *error = L"--snapshot needs a time in milliseconds and a file";
                return false;
            }
            if (!parseNumber(ms, 10, kMaxSnapshotMs, &v)) {
                *error = L"--snapshot: not a time in milliseconds: " + ms;
                return false;
            }
            o.snapshotMs = static_cast<long long>(v);
            o.mode = TRunMode::Snapshot;
        } else if (arg == L"--size") {
            std::wstring size;
            // parseSize sets both numbers or neither, so a refused size leaves the default width
            // and height.
            if (!next(&size) || !parseSize(size, &o.width, &o.height)) {
                *error = L"--size needs WIDTHxHEIGHT (1 to 16384 each)";
                return false;
            }
        } else if (arg == L"--step") {
            std::wstring ms;
            unsigned long long v = 0;
            // Zero is refused here because 0 in stepMs is the default that means no step was
            // given.
            if (!next(&ms) || !parseNumber(ms, 10, kMaxSnapshotMs, &v) || v < 1) {
                *error = L"--step needs a number of milliseconds";
                return false;
            }
            o.stepMs = static_cast<long long>(v);
        } else if (arg == L"--exit-after") {
            std::wstring ms;
            unsigned long long v = 0;
            if (!next(&ms) || !parseNumber(ms, 10, kMaxSnapshotMs, &v) || v < 1) {
                *error = L"--exit-after needs a number of milliseconds";
                return false;
            }
            o.exitAfterMs = static_cast<long long>(v);
        } else if (arg == L"--print-config") {
            o.printConfig = true;
        } else if (arg == L"--mute") {
            // Only the first plain argument becomes the container path; a second one finds the
            // path filled and ends as an unknown argument.
            o.mute = true;
        } else if (!arg.empty() && arg[0] != L'-' && arg[0] != L'/' && o.containerPath.empty()) {
            o.containerPath = arg;
        } else if (!arg.empty() && arg[0] == L'/' && arg.size() > 2 && o.containerPath.empty() &&
                   arg.find(L'/', 1) != std::wstring::npos) {
            // A Unix-style path under Wine.
            o.containerPath = arg;
        } else {
            *error = L"unknown argument: " + arg;
            return false;
        }
    }
    return true;
}

} // namespace tlm::win
