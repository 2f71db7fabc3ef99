/*
 * Splits a block of bytes into lines, finds values in them by key, and converts value text to
 * integers. Each lookup scans the stored lines again from the top; nothing is cached or sorted.
 * parseInteger does not depend on the list and works on any text, such as what value() returns.
 */
#include "scenecore/designblock.h"

#include <climits>
#include <cstring>

namespace tlm::scene {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Compares the whole key, so "Pos" does not match a line starting "PosX=".
bool sameKey(const std::string& line, size_t length, const char* key)
{
    if (std::strlen(key) != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (lower(line[i]) != lower(key[i]))
            return false;
    }
    return true;
}

// Gives -1 also for a digit too large for the base, such as 'a' in base 10.
int digitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

} // namespace

TKeyList TKeyList::fromBytes(const char* data, size_t size)
{
    TKeyList list;
    const void* zero = std::memchr(data, 0, size);
    const size_t end = zero ? size_t(static_cast<const char*>(zero) - data) : size;
    size_t start = 0;
    for (size_t i = 0; i < end; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            list.m_lines.emplace_back(data + start, i - start);
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == '\r' && i + 1 < end && data[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    // Keeps a last line that has no line ending; a final line ending adds no empty line.
    if (start < end)
        list.m_lines.emplace_back(data + start, end - start);
    return list;
}

const std::string* TKeyList::find(const char* key) const
{
    for (const std::string& line : m_lines) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && sameKey(line, eq, key))
            return &line;
    }
    return nullptr;
}

// A missing key and an empty value look the same here; has() tells them apart.
std::string TKeyList::value(const char* key) const
{
    const std::string* line = find(key);
    return line ? line->substr(line->find('=') + 1) : std::string();
}

bool parseInteger(const std::string& text, int* value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && lower(text[i + 1]) == 'x') {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i], base);
        if (d < 0)
            return false;
        v = v * base + d;
        // Checking after each digit keeps v far from overflowing. The extra 1 lets -2147483648
        // through; the range test below refuses the positive 2147483648.
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

} // namespace tlm::scene
