#pragma once

#include "formats/clipbaseline.h"
#include "formats/soundbaseline.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace tlm {

// The designer's sound output and the conversions of sounds and clips
// (GStreamer, the engine's own player) live in a module of their own, loaded
// the first time a sound is played or something is converted, so a start
// that plays nothing links none of GStreamer's libraries. TAudioPlayer is
// the program's interface to it.

// One track played to the system's audio output (see TSoundPlayer).
class TSoundBackend {
public:
    virtual ~TSoundBackend() = default;
    // The file at `path`, or with no path a whole WAV file held in `bytes`.
    // Prerolls before it returns; raises TError with the cause when the track
    // cannot play.
    virtual void open(const QString& path, const QByteArray& bytes) = 0;
    virtual void close() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual qint64 positionMs() const = 0;
    virtual QString errorString() const = 0;
    // Called from the event loop when the track ends or playback fails.
    virtual void setCompletedHandler(std::function<void()> handler) = 0;
};

class TSoundModule {
public:
    virtual std::unique_ptr<TSoundBackend> createPlayer() const = 0;
    // Re-encodes the sound file `source` as `encoding` (Opus in Ogg, or MP3)
    // into the new file `target`. `progress` gets the share done (0 to 100)
    // now and then, and stops the work by returning false. Raises TError
    // with the cause when it fails or is stopped, leaving no `target`.
    virtual void convert(const QString& source, const QString& target, sound::Encoding encoding,
                         const std::function<bool(int percent)>& progress) const = 0;
    // What the clip at `path` holds (see media/clipprobe.h); raises TError
    // with the cause when it cannot be read.
    virtual clip::ClipFacts probeClip(const QString& path) const = 0;
    // Re-encodes the clip `source` for `system` at width x height into the
    // new file `target` (see media/clipconverter.h), as convert() does.
    virtual void convertClip(const QString& source, const QString& target, clip::System system,
                             int width, int height,
                             const std::function<bool(int percent)>& progress) const = 0;

protected:
    ~TSoundModule() = default;
};

constexpr int kSoundModuleInterface = 3;

// Loads the module on first use. Raises TError naming the module and the
// loader's reason when it cannot be loaded.
const TSoundModule& soundModule();

} // namespace tlm
