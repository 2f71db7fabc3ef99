#pragma once

#include <QString>

namespace tlm::bench {

// Design files for the whole-program benchmarks, written into `dir`:
// pictures are 640 x 480 BMPs, clips Motion JPEG AVIs of two seconds.
struct BenchDesigns {
    QString start;        // the start design: nothing in it
    QString pictures;     // 25 background pictures and a video of 320 x 240
    QString floatingLogo; // the floating logo effect over 25 pictures
    QString video640;     // a 640 x 480 clip
    QString video1280;    // a 1280 x 720 clip
};

BenchDesigns writeBenchDesigns(const QString& dir);

} // namespace tlm::bench
