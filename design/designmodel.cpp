/*
 * Removes a picture or track from its fixed array by closing the gap, resetting the freed last
 * place and lowering the count.
 */
#include "design/designmodel.h"

#include <algorithm>

namespace tlm {

void TDesignModel::removeBackground(int index)
{
    if (index < 0 || index >= BgImgCount || BgImgCount > kBgPlaces)
        return;
    // With four pictures and index 1, places 2 and 3 move to 1 and 2, and place 3 is reset.
    std::move(Bg.begin() + index + 1, Bg.begin() + BgImgCount, Bg.begin() + index);
    Bg[BgImgCount - 1] = BgPicture{};
    --BgImgCount;
}

void TDesignModel::removeTrack(int index)
{
    if (index < 0 || index >= AudioNo || AudioNo > kAudioPlaces)
        return;
    std::move(Audio.begin() + index + 1, Audio.begin() + AudioNo, Audio.begin() + index);
    Audio[AudioNo - 1] = AudioTrack{};
    --AudioNo;
}

} // namespace tlm
