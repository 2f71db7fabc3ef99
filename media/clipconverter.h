#pragma once

#include "formats/clipbaseline.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace tlm {

// How a clip is converted for a target: the frame size it gets and the
// system it is for (formats/clipencoding.h: VP9 in WebM for Linux, H.264 in
// MP4 for Windows).
struct ClipConversionSettings {
    clip::System system = clip::System::Linux;
    int width = 0;
    int height = 0;
};

// The elements between the decoder and the file sink, as gst-launch-1.0
// takes them ("videoconvert", "!", "videoflip", "video-direction=auto", ...).
QStringList clipLaunchChain(const ClipConversionSettings& settings);

// Re-encodes the clip `source` for the settings into the new file `target`:
// decoded by whatever plugins this machine has, turned as its orientation
// tag says, scaled to the settings' size, without its sound track.
// `progress` gets the share done (0 to 100) now and then and stops the work
// by returning false. Raises TError with the cause when it fails or is
// stopped, leaving no `target`.
void convertClip(const QString& source, const QString& target,
                 const ClipConversionSettings& settings,
                 const std::function<bool(int percent)>& progress);

} // namespace tlm
