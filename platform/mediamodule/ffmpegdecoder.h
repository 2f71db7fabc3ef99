/*
 * Declares the video stream back end that the module hands out as a TVideoDecoderBackend, keeping
 * its state behind a pointer so that this header itself names no FFmpeg type.
 */
#pragma once

#include "platform/mediamodule/mediamodule.h"

#include <memory>

namespace tlm {

// The video stream of one file decoded by FFmpeg's libraries.
class TFfmpegDecoder final : public TVideoDecoderBackend {
public:
    TFfmpegDecoder();
    // Has to be defined where Private is complete, because unique_ptr needs the full type to
    // delete it.
    ~TFfmpegDecoder() override;
    TFfmpegDecoder(const TFfmpegDecoder&) = delete;
    TFfmpegDecoder& operator=(const TFfmpegDecoder&) = delete;

    void open(const QString& path) override;
    void close() override;
    bool isOpen() const override;
    bool next(TVideoFrame& frame, QSize target) override;
    void rewind() override;
    QSize frameSize() const override;
    double frameRate() const override;
    qint64 frameDurationMs() const override;
    qint64 lengthMs() const override;
    QString codecName() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tlm
