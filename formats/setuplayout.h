#pragma once

// The setup package: the setup program at 0, the unzip library at 350000,
// the zip archive at 440000 running to the end of the file, zero bytes in
// the gaps. Rooms are inclusive: a setup program of exactly 350000 bytes is
// followed directly by the library.
namespace tlm::setuppackage {
inline constexpr long long kLibraryOffset = 350000;
inline constexpr long long kArchiveOffset = 440000;
inline constexpr long long kSetupRoom = kLibraryOffset;
inline constexpr long long kLibraryRoom = kArchiveOffset - kLibraryOffset;
} // namespace tlm::setuppackage
