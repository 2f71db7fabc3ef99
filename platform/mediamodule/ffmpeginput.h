#pragma once

// What the video and sound halves of the media layer share of FFmpeg: its
// error texts, and opening a file so that nothing but the local file is read.

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace tlm {

inline QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// avformat_open_input on `file` through the file protocol alone: a name such
// as "http://..." or "concat:..." taken from a design must not reach another
// protocol. Returns the library's result code.
inline int openLocalInput(AVFormatContext** context, const QFileInfo& file)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(file.absoluteFilePath());
    const int result = avformat_open_input(context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    return result;
}

} // namespace tlm
