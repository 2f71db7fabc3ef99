#pragma once

#include <string>

namespace tlm::win {

// A private folder under %TEMP% for the files a system service can only
// take by name (a video clip, a MIDI file, a library); it and everything
// written into it are removed when the object goes.
class TTempFolder {
public:
    TTempFolder() = default;
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    bool create(const wchar_t* prefix);
    const std::wstring& path() const { return m_path; }
    // Writes `size` bytes as `name` in the folder; the full path, or empty.
    std::wstring write(const wchar_t* name, const void* data, size_t size);

private:
    std::wstring m_path;
};

} // namespace tlm::win
