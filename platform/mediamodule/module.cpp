// The module's entry point: the back ends behind the program's media classes.
#include "media/gstsupport.h"
#include "media/soundmeasure.h"
#include "platform/errors.h"
#include "platform/mediamodule/clipdecoder.h"
#include "platform/mediamodule/mediamodule.h"
#include "platform/mediamodule/wildmidirender.h"

namespace tlm {
namespace {

class TBackends final : public TMediaModule {
public:
    void prepare() const override
    {
        try {
            ensureGstreamer();
        } catch (const TError&) {
            // Raised again, with its reason, by the first use.
        }
    }
    std::unique_ptr<TVideoDecoderBackend> createVideoDecoder() const override
    {
        return std::make_unique<TClipDecoder>();
    }
    std::unique_ptr<QIODevice> openMidi(const QString& path, qint64& frames) const override
    {
        auto render = std::make_unique<TWildMidiRender>(path);
        frames = render->frames();
        return render;
    }
    qint64 measureWav(const QString& path) const override { return measureSoundFile(path, true); }
    qint64 measureSound(const QString& path) const override
    {
        return measureSoundFile(path, false);
    }
};

} // namespace
} // namespace tlm

extern "C" Q_DECL_EXPORT const tlm::TMediaModule* tessaloom_media_module(int interfaceVersion)
{
    // The object lives inside the module, so the pointer holds only while the library stays
    // loaded.
    static const tlm::TBackends backends;
    // Null makes the loader note a version mismatch and unload the library.
    return interfaceVersion == tlm::kMediaModuleInterface ? &backends : nullptr;
}
