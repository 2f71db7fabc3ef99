#include "setupcore/entryname.h"

namespace tlm::setupcore {

namespace {

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string hexCode(unsigned long c)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (int shift = c > 0xffff ? 20 : 12; shift >= 0; shift -= 4)
        out += digits[(c >> shift) & 0xf];
    return "U+" + out;
}

bool endsWithScr(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".scr";
}

} // namespace

std::string screensaverNameProblem(const std::string& name, SetupSystem system)
{
    if (name.empty())
        return "The screensaver name is empty";
    if (name == "." || name == "..")
        return "The screensaver name " + quoted(name) + " cannot be a file name";
    // Checked as the file it becomes, which never ends in a dot or space.
    const std::string file = name + ".scr";
    const TNameCheck check =
        checkFileName(file.data(), file.size(), system, kMaxNameBytes + (sizeof(".scr") - 1));
    switch (check.fault) {
    case NameFault::None:
    case NameFault::TrailingDotOrSpace:
        return {};
    case NameFault::Empty:
        return "The screensaver name is empty";
    case NameFault::DotName:
        return "The screensaver name " + quoted(name) + " cannot be a file name";
    case NameFault::PathSeparator:
        return "The screensaver name " + quoted(name) +
               " contains a path separator; it must be a plain file name";
    case NameFault::ZeroByte:
        return "The screensaver name contains a zero character; it must be a plain file name";
    case NameFault::NotUtf8:
        return "The screensaver name is not valid UTF-8 text";
    case NameFault::ControlCharacter:
        return "The screensaver name contains a control character (code " +
               std::to_string(check.codePoint) + "); it must be a plain file name";
    case NameFault::BidiControl:
        return "The screensaver name contains the text direction control " +
               hexCode(check.codePoint) + ", which makes a list show it other than it is";
    case NameFault::Colon:
        return "The screensaver name " + quoted(name) +
               " contains a colon, which a file name can't hold everywhere it may be installed";
    case NameFault::WindowsCharacter:
        return "The screensaver name " + quoted(name) + " contains the character " +
               std::string(1, char(check.codePoint)) +
               ", which a Windows file name can't hold (none of * ? \" < > |)";
    case NameFault::DeviceName:
        return "The screensaver name " + quoted(name) +
               " is the name of a Windows device (such as CON, NUL, COM1 or LPT1), which "
               "Windows opens instead of a file";
    case NameFault::TooLong:
        return "The screensaver name is " + std::to_string(name.size()) +
               " bytes long; it may be at most " + std::to_string(kMaxNameBytes) + " bytes";
    }
    return {};
}

std::string screensaverTitle(const std::string& fileName)
{
    return endsWithScr(fileName) ? fileName.substr(0, fileName.size() - 4) : fileName;
}

long chooseScreensaverEntry(const std::vector<std::string>& names, SetupSystem system,
                            std::string* error)
{
    for (const std::string& n : names) {
        std::string shown;
        for (const char c : n)
            shown += c == 0 ? std::string("\\0") : std::string(1, c);
        const auto refuse = [&](const char* why) {
            *error = "This setup package can't be installed: its archive holds an entry named \"" +
                     shown + "\", " + why + ".";
            return -1L;
        };
        if (n.find('\0') != std::string::npos)
            return refuse("which contains a zero byte");
        if (!n.empty() && (n[0] == '/' || n[0] == '\\'))
            return refuse("which is an absolute path");
        if (n.size() >= 2 && n[1] == ':' &&
            ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= 'A' && n[0] <= 'Z')))
            return refuse("which is an absolute path");
        if (n == ".." || n.rfind("../", 0) == 0 || n.rfind("..\\", 0) == 0 ||
            n.find("/..") != std::string::npos || n.find("\\..") != std::string::npos)
            return refuse("which leads out of its folder");
        if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos)
            return refuse("which has a folder part");
        if (n.empty() || n == ".")
            return refuse("which is no file name");
        for (const char c : n) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f)
                return refuse("which contains control characters");
        }
    }
    size_t screensavers = 0;
    for (const std::string& n : names)
        screensavers += endsWithScr(n) ? 1 : 0;
    if (names.size() != 1 || screensavers != 1) {
        *error = "This setup package can't be installed: its archive holds " +
                 std::to_string(names.size()) + (names.size() == 1 ? " entry" : " entries") +
                 " and " + std::to_string(screensavers) +
                 " screensaver (.scr) files; a setup package holds exactly one screensaver and "
                 "nothing else.";
        return -1;
    }
    if (const std::string problem = screensaverNameProblem(screensaverTitle(names.front()), system);
        !problem.empty()) {
        *error = "This setup package can't be installed: " + problem + ".";
        return -1;
    }
    return 0;
}

} // namespace tlm::setupcore
