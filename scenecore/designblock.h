#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The design block and the pointer index as plain bytes, free of Qt: the
// Windows engine reads its own file with these, as the Linux engine reads
// it with the design list.
namespace tlm::scene {

// An ordered list of key=value lines, one byte per character. Lines end at
// CR LF, a lone CR or a lone LF; a zero byte ends the text.
class TKeyList {
public:
    static TKeyList fromBytes(const char* data, size_t size);

    const std::vector<std::string>& lines() const { return m_lines; }
    // The text after the first "=" of the first line whose key equals `key`
    // ignoring (ASCII) case; null when no line matches.
    const std::string* find(const char* key) const;
    bool has(const char* key) const { return find(key) != nullptr; }
    std::string value(const char* key) const;

private:
    std::vector<std::string> m_lines;
};

// Integer values as the design list reader takes them: optional "-" or "+",
// then decimal digits, or "$" or "0x" and hexadecimal digits, within the
// 32-bit range, with no space around. False for anything else.
bool parseInteger(const std::string& text, int* value);

// The count limits of the editor: counts below 0 are 0, above `limit` limit.
inline int clampCount(int count, int limit)
{
    return count < 0 ? 0 : (count > limit ? limit : count);
}

} // namespace tlm::scene
