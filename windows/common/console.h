#pragma once

#include <string>

namespace tlm::win {

// UTF-8 and UTF-16 both ways (file names and texts in 8 bits are Latin-1).
std::string toUtf8(const std::wstring& text);
std::wstring fromLatin1(const std::string& text);
// A design's text: UTF-8 when it is valid UTF-8, else Latin-1, as the
// design list is read.
std::wstring fromDesignText(const std::string& text);

// Writes a line to standard output or standard error when the program has
// one (run from a console, a script or Wine), and says whether it could.
bool writeOut(const std::wstring& line);
bool writeError(const std::wstring& line);

// A message for the user: on standard error when there is one, else in a
// message box with `title`.
void tell(const std::wstring& title, const std::wstring& message, bool error);

} // namespace tlm::win
