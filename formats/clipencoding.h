#pragma once

#include "formats/clipbaseline.h"

#include <string>
#include <vector>

// How a clip is converted for a target, described once: the elements between
// GStreamer's decoder and the file written, with their settings. The build
// converts with it and keys its cache by it. Plain C++.
namespace tlm::clip {

struct EncodingStage {
    const char* factory;
    std::string properties; // "name=value ...", as gst-launch-1.0 takes them
};

// A constant quality rather than a bit rate: the encoders spend what each
// scene needs. VP9 at quality level 24 (capped at 6 bits a pixel a second,
// 12 Mbit/s at 1080p, which only noise reaches) and x264 at rate factor 18
// are not told from their sources at the size shown; key frames every 4
// seconds at 30 frames a second keep looping and seeking quick. The clip is
// turned as its orientation tag says and scaled to width x height. `threads`
// 0 leaves the thread count out (it changes how fast, not what is made).
inline std::vector<EncodingStage> conversionChain(System system, int width, int height, int threads)
{
    const std::string threadCount = threads > 0 ? " threads=" + std::to_string(threads) : "";
    std::vector<EncodingStage> chain{
        {"videoconvert", ""},
        {"videoflip", "video-direction=auto"},
        {"videoscale", ""},
        {"videoconvert", ""},
        {"capsfilter", "caps=video/x-raw,format=I420,width=" + std::to_string(width) +
                           ",height=" + std::to_string(height) + ",pixel-aspect-ratio=1/1"}};
    if (system == System::Linux) {
        const long long pixels = static_cast<long long>(width) * height;
        const long long cap = pixels * 6 > 1000000 ? pixels * 6 : 1000000;
        chain.push_back(
            {"vp9enc", "end-usage=cq cq-level=24 target-bitrate=" + std::to_string(cap) +
                           " min-quantizer=0 max-quantizer=40 deadline=1 cpu-used=6 "
                           "row-mt=true tile-columns=2 keyframe-max-dist=120" +
                           threadCount});
        chain.push_back({"webmmux", ""});
        return chain;
    }
    // High profile in 4:2:0 at 8 bits, as Media Foundation's decoder takes it.
    chain.push_back(
        {"x264enc", "pass=qual quantizer=18 speed-preset=faster key-int-max=120" + threadCount});
    chain.push_back({"capsfilter", "caps=video/x-h264,profile=high"});
    chain.push_back({"h264parse", ""});
    chain.push_back({"mp4mux", "faststart=true"});
    return chain;
}

// The chain as one text, for the cache key.
inline std::string conversionSettings(System system, int width, int height)
{
    std::string text;
    for (const EncodingStage& stage : conversionChain(system, width, height, 0))
        text += std::string(stage.factory) + ' ' + stage.properties + '!';
    return text;
}

} // namespace tlm::clip
