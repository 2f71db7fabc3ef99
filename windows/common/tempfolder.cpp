/*
 * Keeps a directory under the user's temp path for as long as the object lives. create makes it
 * and stores its path, write puts files in it and gives an empty path while there is no folder,
 * and the destructor deletes the files and then the directory.
 */
#include "windows/common/tempfolder.h"

#include <windows.h>

namespace tlm::win {

TTempFolder::~TTempFolder()
{
    if (m_path.empty())
        return;
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW((m_path + L"\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        // Only files directly in the folder are deleted. One that cannot be deleted keeps the
        // folder too, since RemoveDirectoryW takes only an empty directory.
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                DeleteFileW((m_path + L"\\" + name).c_str());
        } while (FindNextFileW(h, &found));
        // An open search handle would keep the directory in use, so it is closed before the
        // removal.
        FindClose(h);
    }
    RemoveDirectoryW(m_path.c_str());
}

bool TTempFolder::create(const wchar_t* prefix)
{
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    if (n == 0 || n > MAX_PATH)
        return false;
    // A name no other process has taken: CreateDirectory fails on one that
    // exists, so the folder is ours alone.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[64];
        wsprintfW(name, L"%s%lu-%lu", prefix, GetCurrentProcessId(), GetTickCount() + attempt);
        const std::wstring path = std::wstring(base) + name;
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            m_path = path;
            return true;
        }
        // Only a taken name is worth another attempt, with the tick part one higher; any other
        // error ends the search.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

std::wstring TTempFolder::write(const wchar_t* name, const void* data, size_t size)
{
    if (m_path.empty())
        return {};
    const std::wstring path = m_path + L"\\" + name;
    // CREATE_NEW refuses a name that is already there, so an earlier file is not overwritten.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    const char* p = static_cast<const char*>(data);
    bool ok = true;
    while (ok && size > 0) {
        // WriteFile counts in 32 bits, so data goes out in pieces of at most 1 GiB: 2.5 GiB takes
        // three calls.
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : DWORD(size);
        DWORD written = 0;
        ok = WriteFile(h, p, chunk, &written, nullptr) && written == chunk;
        p += chunk;
        size -= chunk;
    }
    CloseHandle(h);
    if (!ok) {
        DeleteFileW(path.c_str());
        return {};
    }
    return path;
}

} // namespace tlm::win
