#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace tlm {

// One decoded picture and the moment it is due, in milliseconds from the
// start of the clip.
struct TVideoFrame {
    QImage image;
    qint64 ptsMs = 0;
};

// Reads the video stream of one file, frame by frame. Widget-free and not
// thread-safe: one thread at a time uses an instance.
class TVideoDecoder {
public:
    TVideoDecoder();
    ~TVideoDecoder();
    TVideoDecoder(const TVideoDecoder&) = delete;
    TVideoDecoder& operator=(const TVideoDecoder&) = delete;
    // An open decoder can change hands, so that a clip checked once is
    // played from where the check left it instead of being opened again.
    TVideoDecoder(TVideoDecoder&& other) noexcept;
    TVideoDecoder& operator=(TVideoDecoder&& other) noexcept;

    // Opens the file and decodes its first frame (turned upright as its
    // rotation tag says). Raises TError carrying the decoding library's message when the file is
    // missing, a directory or anything else but a plain file (a named pipe), not a video, or holds
    // no frame that decodes; nothing stays open then.
    void open(const QString& path);
    void close();
    bool isOpen() const;

    // The next frame, converted to RGB32 and scaled to `target` (the clip's own
    // size when `target` is empty). false at the end of the stream.
    bool next(TVideoFrame& frame, QSize target = {});
    // Back to the first frame; the next call of next() returns it again.
    void rewind();

    QSize frameSize() const;
    double frameRate() const;
    qint64 frameDurationMs() const;
    qint64 lengthMs() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tlm
