#include "setupcore/plainname.h"

namespace tlm::setupcore {

namespace {

// The code point at `*pos`, advancing past it; false for bytes that are not
// shortest-form UTF-8 of a scalar value.
bool nextCodePoint(const unsigned char* s, size_t length, size_t* pos, unsigned long* out)
{
    const unsigned char lead = s[*pos];
    if (lead < 0x80) {
        *out = lead;
        ++*pos;
        return true;
    }
    size_t extra = 0;
    unsigned long value = 0;
    unsigned long lowest = 0;
    if ((lead & 0xe0) == 0xc0) {
        extra = 1;
        value = lead & 0x1f;
        lowest = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        extra = 2;
        value = lead & 0x0f;
        lowest = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        extra = 3;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return false;
    }
    if (length - *pos <= extra)
        return false;
    for (size_t i = 1; i <= extra; ++i) {
        const unsigned char c = s[*pos + i];
        if ((c & 0xc0) != 0x80)
            return false;
        value = (value << 6) | (c & 0x3f);
    }
    if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return false;
    *out = value;
    *pos += extra + 1;
    return true;
}

bool isControl(unsigned long c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Characters that make a list entry read other than it is stored.
bool isBidiControl(unsigned long c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

char upper(unsigned char c)
{
    return char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

bool equalsUpper(const unsigned char* s, size_t length, const char* word)
{
    size_t i = 0;
    for (; i < length && word[i]; ++i)
        if (upper(s[i]) != word[i])
            return false;
    return i == length && !word[i];
}

// Windows opens a device for these in any folder, whatever follows the first
// dot, and with spaces before it ("nul.scr", "CON .scr", "COM¹.scr").
bool isDeviceName(const unsigned char* s, size_t length)
{
    size_t stem = 0;
    while (stem < length && s[stem] != '.')
        ++stem;
    while (stem > 0 && s[stem - 1] == ' ')
        --stem;
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : devices)
        if (equalsUpper(s, stem, device))
            return true;
    const bool port = stem >= 4 && (equalsUpper(s, 3, "COM") || equalsUpper(s, 3, "LPT"));
    if (!port)
        return false;
    if (stem == 4 && s[3] >= '0' && s[3] <= '9')
        return true;
    // Superscript one, two and three, as UTF-8.
    return stem == 5 && s[3] == 0xc2 && (s[4] == 0xb9 || s[4] == 0xb2 || s[4] == 0xb3);
}

TNameCheck fault(NameFault f, size_t bytes, unsigned long codePoint = 0)
{
    TNameCheck check;
    check.fault = f;
    check.codePoint = codePoint;
    check.bytes = bytes;
    return check;
}

} // namespace

TNameCheck checkFileName(const char* utf8, size_t length, SetupSystem system, size_t maxBytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    const bool windows = system == SetupSystem::Windows;
    if (length == 0)
        return fault(NameFault::Empty, length);
    if ((length == 1 && s[0] == '.') || (length == 2 && s[0] == '.' && s[1] == '.'))
        return fault(NameFault::DotName, length);
    for (size_t i = 0; i < length; ++i)
        if (s[i] == '/' || s[i] == '\\')
            return fault(NameFault::PathSeparator, length, s[i]);
    for (size_t i = 0; i < length; ++i)
        if (s[i] == 0)
            return fault(NameFault::ZeroByte, length);
    for (size_t pos = 0; pos < length;) {
        unsigned long c = 0;
        if (!nextCodePoint(s, length, &pos, &c))
            return fault(NameFault::NotUtf8, length);
        if (isControl(c))
            return fault(NameFault::ControlCharacter, length, c);
        if (isBidiControl(c))
            return fault(NameFault::BidiControl, length, c);
    }
    for (size_t i = 0; i < length; ++i)
        if (s[i] == ':')
            return fault(NameFault::Colon, length, ':');
    if (windows) {
        for (size_t i = 0; i < length; ++i)
            for (const char* c = "*?\"<>|"; *c; ++c)
                if (s[i] == static_cast<unsigned char>(*c))
                    return fault(NameFault::WindowsCharacter, length, s[i]);
        // Windows drops a final dot or space.
        if (s[length - 1] == '.' || s[length - 1] == ' ')
            return fault(NameFault::TrailingDotOrSpace, length, s[length - 1]);
        if (isDeviceName(s, length))
            return fault(NameFault::DeviceName, length);
    }
    if (length > maxBytes)
        return fault(NameFault::TooLong, length);
    return fault(NameFault::None, length);
}

bool isPartFileOf(const char* file, const char* name)
{
    size_t n = 0;
    while (name[n])
        ++n;
    size_t length = 0;
    while (file[length])
        ++length;
    if (length != 1 + n + 1 + 8 + 5 || file[0] != '.' || file[1 + n] != '.')
        return false;
    for (size_t i = 0; i < n; ++i)
        if (file[1 + i] != name[i])
            return false;
    for (size_t i = 2 + n; i < 2 + n + 8; ++i)
        if (!((file[i] >= '0' && file[i] <= '9') || (file[i] >= 'a' && file[i] <= 'f')))
            return false;
    const char* suffix = ".part";
    for (size_t i = 0; i < 5; ++i)
        if (file[length - 5 + i] != suffix[i])
            return false;
    return true;
}

} // namespace tlm::setupcore
