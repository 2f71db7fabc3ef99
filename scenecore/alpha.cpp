#include "scenecore/alpha.h"

namespace tlm::scene {

bool hasVisibleAlpha(const uint32_t* pixels, int w, int h, size_t stride)
{
    bool translucent = false;
    bool allClear = true;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels + size_t(y) * stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t a = row[x] >> 24;
            translucent = translucent || a != 255;
            allClear = allClear && a == 0;
        }
        if (translucent && !allClear)
            return true;
    }
    return false;
}

} // namespace tlm::scene
