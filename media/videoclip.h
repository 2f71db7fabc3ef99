#pragma once

#include "media/mediasource.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace tlm {

// One video clip decoded by GStreamer (decodebin, so whatever codecs the
// machine has), read from its source through an appsrc. Decoding runs on
// GStreamer's own threads a few frames ahead; the frames come out in order,
// as RGB32 at the size asked for, each with its time. One thread at a time
// uses an instance.
class TVideoClip {
public:
    TVideoClip();
    ~TVideoClip();
    TVideoClip(const TVideoClip&) = delete;
    TVideoClip& operator=(const TVideoClip&) = delete;

    // Opens the source and waits for its first frame, scaled to `frameSize`
    // (the clip's own size when empty). Raises TError with GStreamer's
    // message, and the description of any plugin it found missing, when the
    // clip cannot be decoded; nothing stays open then.
    void open(const TMediaSource& source, QSize frameSize = {});
    void close();
    bool isOpen() const;

    // Whether a frame is ready, waiting up to `waitMs` for one (-1: as long
    // as a stuck decoder is given); its time in `ptsMs`. false at the end of
    // the clip or when none came in time.
    bool peek(int waitMs, qint64* ptsMs);
    // The ready frame as an image, or dropped unseen; the next one is then
    // looked for.
    QImage take();
    void skip();
    // The newest frame due at `nowMs` into `image` and its time into `ptsMs`,
    // the frames due before it dropped unconverted (counted in `dropped`);
    // false when no frame is due.
    bool takeDue(qint64 nowMs, int waitMs, QImage* image, qint64* ptsMs, int* dropped);
    // Every frame has been taken, or decoding stopped on an error.
    bool atEnd() const;
    // Back to the first frame.
    void rewind();

    QSize videoSize() const;
    QSize frameSize() const;
    double frameRate() const;
    qint64 frameDurationMs() const;
    qint64 lengthMs() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tlm
