#pragma once

#include "formats/picturescale.h"
#include "scenecore/designblock.h"

#include <string>
#include <vector>

// A screensaver container's index and design block read in plain C++: every
// pointer, count and picture size the design needs is checked against the
// file's bounds, with the Linux engine's rules and messages.
namespace tlm::scene {

struct TEntryPos {
    long long offset = -1;
    long long length = 0;
    bool present() const { return offset >= 0; }
};

// One background picture's values from the design block.
struct TSceneBackground {
    int speedMs = 0;
    int holdMs = 0;
    int transType = 0;
    int posX = 0;
    int posY = 0;
    bool tiled = false;
    bool moved = false;
    bool hv = false;
    TPictureScale scale = TPictureScale::AsPlaced;
};

// What an engine shows of a design: counts limited as the editor limits them
// (25 pictures, 10 tracks), lists not read when disabled.
struct TSceneDesign {
    static constexpr int kBgLimit = 25;
    static constexpr int kAudioLimit = 10;

    bool videoScr = false;
    int hSize = 0;
    int vSize = 0;
    int pos = 0;
    bool imageScr = false;
    int imageWidth = 0;
    int imageHeight = 0;
    bool maskLoaded = false;
    bool bgEnabled = false;
    std::vector<TSceneBackground> backgrounds;
    int effect = 0;
    int speedFg = 0;
    int hStepFg = 0;
    int vStepFg = 0;
    int diaMeterX = 0;
    int diaMeterY = 0;
    int circleCenterNo = 0;
    bool circleCenterEnabled = false;
    bool audioEnabled = false;
    std::vector<std::string> audioFiles;
    std::vector<int> timeBetweenTracks;
    bool wizard = false;
    std::string texts[5];

    TEntryPos configBitmap;
    TEntryPos logo;
    TEntryPos mask;
    std::vector<TEntryPos> backgroundEntries;
    TEntryPos video;
    std::vector<TEntryPos> trackEntries;
};

// Reads bytes of the container file; a read that would pass its end fails.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    virtual long long size() const = 0;
    // Exactly `length` bytes at `offset` into `out`, or false.
    virtual bool read(long long offset, long long length, std::string* out) const = 0;
};

// False with `error` (without the file's name) when the file is no
// container, or a damaged one.
bool readContainer(const TByteSource& file, TSceneDesign* design, std::string* error);

} // namespace tlm::scene
