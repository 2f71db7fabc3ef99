#pragma once

#include "platform/video/videodecoder.h"

#include <QString>

#include <exception>

namespace tlm {

// A clip opened on another thread ahead of its check, so that the window
// is built meanwhile: the check then takes the decoder, or the failure,
// instead of opening the file itself. Opened on one thread and taken on
// another only after the first has ended.
class TClipOpenedAhead {
public:
    // Opens the clip, keeping the decoder or what opening it raised.
    void open(const QString& path);
    // For `path`: hands over the decoder into `into` and returns true, or
    // raises again what opening raised. false, changing nothing, when no
    // clip is kept for `path`. Either way the clip is given only once.
    bool take(const QString& path, TVideoDecoder& into);

private:
    QString m_path;
    TVideoDecoder m_decoder;
    std::exception_ptr m_failure;
};

} // namespace tlm
