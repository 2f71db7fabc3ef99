#pragma once

#include "scenecore/containerindex.h"

#include <windows.h>

#include <string>

namespace tlm::win {

// A container file read at positions (never mapped: a file cut short while
// it is open gives short reads, where a mapping would fault).
class TContainerFile : public scene::TByteSource {
public:
    TContainerFile() = default;
    ~TContainerFile() override;
    TContainerFile(const TContainerFile&) = delete;
    TContainerFile& operator=(const TContainerFile&) = delete;

    // Opens and checks the file; false with `error` naming it and the cause.
    bool open(const std::wstring& path, std::wstring* error);
    const scene::TSceneDesign& design() const { return m_design; }

    long long size() const override { return m_size; }
    bool read(long long offset, long long length, std::string* out) const override;
    // An entry's bytes; empty when they are not all there.
    std::string bytes(const scene::TEntryPos& entry) const;

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
    long long m_size = 0;
    scene::TSceneDesign m_design;
};

// The file this program runs from: a screensaver is its own container.
std::wstring ownFilePath();

} // namespace tlm::win
