/*
 * Converts between wide strings and 8-bit text, and writes lines where the user can see them.
 * writeOut and writeError both go through writeTo, which sends UTF-8 bytes to a standard handle.
 * tell tries one of them first and falls back to a message box when the write fails.
 */
#include "windows/common/console.h"

#include <windows.h>

namespace tlm::win {

namespace {

bool writeTo(DWORD which, const std::wstring& line)
{
    // The handle can be null when the program has no such output, as well as INVALID_HANDLE_VALUE
    // on failure.
    const HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return false;
    const std::string bytes = toUtf8(line + L"\n");
    DWORD written = 0;
    return WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) != 0;
}

} // namespace

std::string toUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call only measures and the second fills a string of that size; an explicit length
    // keeps a terminator out of the count.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n, nullptr,
                            nullptr);
    return out;
}

std::wstring fromLatin1(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    // Through unsigned char, byte 0xE9 becomes U+00E9; a signed char would be extended to 0xFFE9.
    for (const char c : text)
        out += wchar_t(static_cast<unsigned char>(c));
    return out;
}

std::wstring fromDesignText(const std::string& text)
{
    if (text.empty())
        return {};
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 return 0, which is what selects the Latin-1
    // reading below.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                                      nullptr, 0);
    if (n <= 0)
        return fromLatin1(text);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), &out[0], n);
    return out;
}

bool writeOut(const std::wstring& line)
{
    return writeTo(STD_OUTPUT_HANDLE, line);
}

bool writeError(const std::wstring& line)
{
    return writeTo(STD_ERROR_HANDLE, line);
}

void tell(const std::wstring& title, const std::wstring& message, bool error)
{
    if (error ? writeError(title + L": " + message) : writeOut(message))
        return;
    MessageBoxW(nullptr, message.c_str(), title.c_str(),
                MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace tlm::win
