#pragma once

#include <stddef.h>

// The file-name rule of both setup programs and of the unzip library they
// carry, in C-like C++ (no allocation, no exceptions) so that the unzip
// library, built without the C++ runtime, compiles it too.
namespace tlm::setupcore {

// The system a setup package installs on.
enum class SetupSystem { Linux, Windows };

// The system this program is built for.
#ifdef _WIN32
inline constexpr SetupSystem kThisSystem = SetupSystem::Windows;
#else
inline constexpr SetupSystem kThisSystem = SetupSystem::Linux;
#endif

enum class NameFault {
    None,
    Empty,
    DotName,       // "." or ".."
    PathSeparator, // "/" or "\"
    ZeroByte,
    NotUtf8,
    ControlCharacter, // C0, DEL and C1 controls
    BidiControl,      // embeddings, overrides, isolates and marks
    Colon,            // a drive or a stream
    WindowsCharacter, // * ? " < > |
    TrailingDotOrSpace,
    DeviceName, // CON, NUL, COM1, CONIN$, ... in any case, before any extension
    TooLong
};

struct TNameCheck {
    NameFault fault = NameFault::None;
    unsigned long codePoint = 0; // the character at fault, where one is
    size_t bytes = 0;            // the name's length in bytes
};

// The first fault of the file name `utf8` (`length` bytes) on `system`, with
// at most `maxBytes` bytes. Every system refuses what one refuses except the
// characters and device names only Windows reserves.
TNameCheck checkFileName(const char* utf8, size_t length, SetupSystem system, size_t maxBytes);

// Whether `file` is the temporary file the unzip library writes `name`
// into before it renames it: ".NAME.XXXXXXXX.part", eight hex digits.
bool isPartFileOf(const char* file, const char* name);

} // namespace tlm::setupcore
