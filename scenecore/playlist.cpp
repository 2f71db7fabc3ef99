#include "scenecore/playlist.h"

namespace tlm::scene {

long long trackPauseMs(long long seconds)
{
    if (seconds <= 0)
        return 0;
    if (seconds >= kMaxTrackPauseMs / 1000)
        return kMaxTrackPauseMs;
    return seconds * 1000;
}

} // namespace tlm::scene
