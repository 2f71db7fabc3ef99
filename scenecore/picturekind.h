#pragma once

#include <cstddef>

// What kind of picture a container's picture entry holds, told by its first
// bytes. A BMP states its own length; the others run to the next entry.
namespace tlm::scene {

enum class TPictureKind { Unknown, Bmp, Jpeg, Png, Gif, Tiff };

TPictureKind pictureKind(const char* bytes, size_t size);

} // namespace tlm::scene
