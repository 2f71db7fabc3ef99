#pragma once

#include "media/videoclip.h"
#include "platform/mediamodule/mediamodule.h"

namespace tlm {

// The video stream of one file decoded by the media layer's GStreamer clip,
// the engine's own path, so the preview shows what the screensaver shows.
class TClipDecoder final : public TVideoDecoderBackend {
public:
    void open(const QString& path) override;
    void close() override { m_clip.close(); }
    bool isOpen() const override { return m_clip.isOpen(); }
    bool next(TVideoFrame& frame, QSize target) override;
    void rewind() override { m_clip.rewind(); }
    QSize frameSize() const override { return m_clip.videoSize(); }
    double frameRate() const override { return m_clip.frameRate(); }
    qint64 frameDurationMs() const override { return m_clip.frameDurationMs(); }
    qint64 lengthMs() const override { return m_clip.lengthMs(); }

private:
    TVideoClip m_clip;
};

} // namespace tlm
