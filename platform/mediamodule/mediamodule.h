#pragma once

#include "platform/video/videodecoder.h"

#include <QIODevice>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <thread>

namespace tlm {

// The designer's media back ends (the media layer's GStreamer for the video
// preview, clip checks and sound lengths, WildMIDI for MIDI) live in a
// module of their own, loaded the first time a clip or a sound is opened.
// A command line run, or a designer that never touches media, does not pay
// for loading those libraries. The classes of platform/video and
// platform/audio are the program's interface to them.

// One video stream decoded frame by frame (see TVideoDecoder).
class TVideoDecoderBackend {
public:
    virtual ~TVideoDecoderBackend() = default;
    virtual void open(const QString& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool next(TVideoFrame& frame, QSize target) = 0;
    virtual void rewind() = 0;
    virtual QSize frameSize() const = 0;
    virtual double frameRate() const = 0;
    virtual qint64 frameDurationMs() const = 0;
    virtual qint64 lengthMs() const = 0;
};

class TMediaModule {
public:
    // Starts the libraries behind it (GStreamer reads its plugin registry),
    // for a preload that runs ahead of the first use.
    virtual void prepare() const = 0;
    virtual std::unique_ptr<TVideoDecoderBackend> createVideoDecoder() const = 0;
    // A MIDI file as an open, seekable 16-bit stereo WAV stream of `frames`
    // sample frames (see TMidiRender).
    virtual std::unique_ptr<QIODevice> openMidi(const QString& path, qint64& frames) const = 0;
    virtual qint64 measureWav(const QString& path) const = 0;
    // A WAV, MP3, Ogg Vorbis, Opus, FLAC or AAC (M4A, ADTS) file.
    virtual qint64 measureSound(const QString& path) const = 0;

protected:
    ~TMediaModule() = default;
};

// Raised by the module's entry point when the caller was built against
// another version of this interface.
constexpr int kMediaModuleInterface = 4;

// Loads the module on first use. Raises TError naming the module and the
// loader's reason when it cannot be loaded.
const TMediaModule& mediaModule();

// Loads the module and starts its libraries on a thread of its own while
// its maker goes on, for a caller that knows it will need the module soon:
// the first use then waits only for what is left of the load. A failure is reported by that use.
// Waits for the load to end when it goes. The dynamic loader takes one
// library at a time, so the maker's own loads wait meanwhile.
class TMediaModulePreload {
public:
    // `then` runs on the same thread once the module is ready (not when it
    // failed to load): the first work that needs it, done ahead as well.
    explicit TMediaModulePreload(std::function<void()> then = {});
    ~TMediaModulePreload();
    // Until the load, and `then`, have ended.
    void wait();
    TMediaModulePreload(const TMediaModulePreload&) = delete;
    TMediaModulePreload& operator=(const TMediaModulePreload&) = delete;

private:
    std::thread m_thread;
};

} // namespace tlm
