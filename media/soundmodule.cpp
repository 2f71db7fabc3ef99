// The sound module's entry point: the media layer's player behind the
// designer's audio player.
#include "platform/mediamodule/soundmodule.h"
#include "media/clipconverter.h"
#include "media/clipprobe.h"
#include "media/soundconverter.h"
#include "media/soundplayer.h"

namespace tlm {
namespace {

// Adapts TSoundPlayer to the backend interface by forwarding calls; errors that open() or play()
// raise pass through to the caller.
class TGstSound final : public TSoundBackend {
public:
    void open(const QString& path, const QByteArray& bytes) override
    {
        // Both fields are filled, and TMediaSource reads `bytes` only when the path is empty, so a
        // caller with a sound in memory passes an empty path.
        TMediaSource source = TMediaSource::file(path);
        source.bytes = bytes;
        m_player.open(source);
    }
    void close() override { m_player.close(); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    qint64 positionMs() const override { return m_player.positionMs(); }
    QString errorString() const override { return m_player.errorString(); }
    void setCompletedHandler(std::function<void()> handler) override
    {
        // Drops the previous handler first; otherwise each new one would add a connection and a
        // single completion would call them all.
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(&m_player, &TSoundPlayer::completed, std::move(handler));
    }

private:
    TSoundPlayer m_player;
    QMetaObject::Connection m_connection;
};

class TSoundBackends final : public TSoundModule {
public:
    std::unique_ptr<TSoundBackend> createPlayer() const override
    {
        return std::make_unique<TGstSound>();
    }
    void convert(const QString& source, const QString& target, sound::Encoding encoding,
                 const std::function<bool(int percent)>& progress) const override
    {
        convertSound(source, target, encoding, progress);
    }
    clip::ClipFacts probeClip(const QString& path) const override { return tlm::probeClip(path); }
    void convertClip(const QString& source, const QString& target, clip::System system, int width,
                     int height, const std::function<bool(int percent)>& progress) const override
    {
        tlm::convertClip(source, target, {system, width, height}, progress);
    }
};

} // namespace
} // namespace tlm

// Returns null on a version mismatch, so a host built for another interface gets no object to
// call. The static object stays owned by this module.
extern "C" Q_DECL_EXPORT const tlm::TSoundModule* tessaloom_sound_module(int interfaceVersion)
{
    static const tlm::TSoundBackends backends;
    return interfaceVersion == tlm::kSoundModuleInterface ? &backends : nullptr;
}
