#include "windows/engine/videoclip.h"

#include "formats/clipbaseline.h"
#include "windows/common/tempfolder.h"
#include "windows/engine/aviclip.h"
#include "windows/engine/mfclip.h"

namespace tlm::win {

std::unique_ptr<TVideoClip> openVideoClip(const std::string& bytes, TTempFolder& scratch,
                                          std::wstring* error)
{
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    const long long size = static_cast<long long>(bytes.size() < 256 ? bytes.size() : size_t(256));
    if (clip::containerOf(head, size) == clip::Container::QuickTime) {
        auto mp4 = std::make_unique<TMfClip>();
        if (!mp4->open(bytes, error))
            return nullptr;
        return mp4;
    }
    const std::wstring path = scratch.write(L"video.avi", bytes.data(), bytes.size());
    if (path.empty()) {
        *error = L"no folder for it";
        return nullptr;
    }
    auto avi = std::make_unique<TAviClip>();
    if (!avi->open(path, error))
        return nullptr;
    return avi;
}

} // namespace tlm::win
