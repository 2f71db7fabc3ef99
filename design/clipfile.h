#pragma once

#include <QString>

namespace tlm {

// The file dialogs' filter for video clips: first "Video clips (*.mp4 ...)"
// with every kind of file the media layer opens (MP4, MOV, M4V, MKV, WebM,
// AVI, MPEG-TS, MPEG), then "Avi Video *.avi" as it always was. Which codecs
// inside them play is the machine's GStreamer's to say when one is opened.
QString clipFileFilter();

} // namespace tlm
