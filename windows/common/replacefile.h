#pragma once

#include <cstddef>
#include <string>

namespace tlm::win {

// Writes `size` bytes as the file `path`: first beside it as PATH.part, then
// moved over it, so that a failure leaves the old file (or none), never a
// half-written one. False when the file could not be written or moved.
bool replaceFile(const std::wstring& path, const void* data, size_t size);

} // namespace tlm::win
