#include "windows/common/replacefile.h"

#include <windows.h>

namespace tlm::win {

bool replaceFile(const std::wstring& path, const void* data, size_t size)
{
    const std::wstring temporary = path + L".part";
    const HANDLE f = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, data, DWORD(size), &written, nullptr) && written == DWORD(size);
    CloseHandle(f);
    if (ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

} // namespace tlm::win
