/*
 * Gives the container parser random access to a file on disk. open checks that the path is a plain
 * file, records its size and passes the object itself to scene::readContainer, which fills the
 * design through read. Afterwards bytes fetches single entries by the positions in that design.
 * ownFilePath finds the running program's file.
 */
#include "windows/engine/containerfile.h"

#include "windows/common/console.h"

namespace tlm::win {

TContainerFile::~TContainerFile()
{
    if (m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

bool TContainerFile::open(const std::wstring& path, std::wstring* error)
{
    // Others may read, rename or delete the file meanwhile, but not open it for writing.
    m_file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        *error = path + L": cannot open (error " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    // Only a plain file: a pipe or device holds no container.
    LARGE_INTEGER size;
    if (GetFileType(m_file) != FILE_TYPE_DISK || !GetFileSizeEx(m_file, &size)) {
        *error = path + L": not a screensaver container (not a plain file)";
        return false;
    }
    // Set before parsing, because read checks each request against it and would refuse anything
    // beyond 0.
    m_size = size.QuadPart;
    std::string cause;
    if (!scene::readContainer(*this, &m_design, &cause)) {
        *error = path + L": " + fromDesignText(cause);
        return false;
    }
    return true;
}

bool TContainerFile::read(long long offset, long long length, std::string* out) const
{
    // Comparing with m_size - offset avoids the overflow that offset + length could give; the cap
    // keeps the length within a DWORD.
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset ||
        length > (1ll << 31))
        return false;
    out->assign(size_t(length), '\0');
    // The position travels with the call, so no file pointer has to be set first. Offset
    // 0x100000010 is split into 0x10 and a high part of 1.
    OVERLAPPED at = {};
    at.Offset = DWORD(offset & 0xffffffffu);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    if (length == 0)
        return true;
    // Fewer bytes than asked for count as failure, and the partial data is dropped.
    if (!ReadFile(m_file, &(*out)[0], DWORD(length), &got, &at) || got != DWORD(length)) {
        out->clear();
        return false;
    }
    return true;
}

std::string TContainerFile::bytes(const scene::TEntryPos& entry) const
{
    std::string out;
    if (!entry.present() || !read(entry.offset, entry.length, &out))
        return {};
    return out;
}

std::wstring ownFilePath()
{
    std::wstring path(512, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (n == 0)
            return {};
        // A result equal to the buffer size means the path was cut off; the buffer then doubles,
        // from 512 to 1024 and on.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace tlm::win
