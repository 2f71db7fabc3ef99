#pragma once

#include "setup/unzdll.h"
#include "setupcore/containercheck.h"
#include "windows/common/tempfolder.h"

#include <windows.h>

#include <string>
#include <vector>

namespace tlm::win {

struct TZipName {
    std::string name; // exactly as stored
    unsigned long long size = 0;
};

// The package's own unzip library: its bytes are written into a private
// temporary folder and loaded from there (Windows loads libraries only from
// files), and the folder goes when the object does.
class TUnzipLibrary {
public:
    TUnzipLibrary() = default;
    ~TUnzipLibrary();
    TUnzipLibrary(const TUnzipLibrary&) = delete;
    TUnzipLibrary& operator=(const TUnzipLibrary&) = delete;

    // False with `error` when the bytes are no library of ours.
    bool load(const char* image, size_t size, std::wstring* error);
    // The library installed as a file (beside the setup program).
    bool loadFile(const std::wstring& path, std::wstring* error);
    // Status UNZ_OK or the library's, with its message in `error`.
    int list(const std::string& archive, std::vector<TZipName>* names, std::wstring* error) const;
    // Checks the entry's data, showing them to `container` when given.
    int verify(const std::string& archive, long index, tlm::setupcore::TContainerCheck* container,
               std::wstring* error) const;
    int extract(const std::string& archive, long index, const std::wstring& folder,
                const std::string& fileName, bool replace, std::wstring* error) const;

private:
    bool findEntry(std::wstring* error);
    int run(UnzRequest& request, std::wstring* error) const;

    TTempFolder m_folder;
    HMODULE m_module = nullptr;
    UnzDllExecFn m_entry = nullptr;
};

} // namespace tlm::win
