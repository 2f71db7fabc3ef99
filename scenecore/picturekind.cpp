#include "scenecore/picturekind.h"

#include <cstring>

namespace tlm::scene {

TPictureKind pictureKind(const char* bytes, size_t size)
{
    const auto starts = [bytes, size](const char* magic, size_t n) {
        return size >= n && std::memcmp(bytes, magic, n) == 0;
    };
    if (starts("BM", 2))
        return TPictureKind::Bmp;
    if (starts("\xff\xd8\xff", 3))
        return TPictureKind::Jpeg;
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return TPictureKind::Png;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return TPictureKind::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return TPictureKind::Tiff;
    return TPictureKind::Unknown;
}

} // namespace tlm::scene
