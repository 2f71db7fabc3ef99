#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

typedef struct _GstElement GstElement;

namespace tlm {

// One element of a conversion: its factory and its properties, written as
// gst-launch takes them ("name=value ...", no spaces inside a value).
struct ConversionStage {
    const char* factory;
    QByteArray properties;
};

// A file decoded by whatever plugins this machine has (decodebin), its
// stream of one kind ("audio/" or "video/") put through `chain` and
// written to `target`; streams of other kinds are dropped. Described once
// for sounds and clips: source, decoder, the chain (converters, scaler,
// encoder, muxer), sink.
class TConversionPipeline {
public:
    // Raises TError naming the source and a missing element or a link that
    // cannot be made.
    TConversionPipeline(const QString& source, const QString& target, const char* mediaPrefix,
                        const std::vector<ConversionStage>& chain);
    // Stops the pipeline; a conversion that did not finish leaves no target.
    ~TConversionPipeline();
    TConversionPipeline(const TConversionPipeline&) = delete;
    TConversionPipeline& operator=(const TConversionPipeline&) = delete;

    // Runs to the end. `progress` is called now and then with the share
    // done, 0 to 100; when it returns false the conversion stops. A failure,
    // a stall of the decoder or a stop raises TError (the cause, or
    // conversionCancelledText()).
    void run(const std::function<bool(int percent)>& progress);

private:
    qint64 position() const;
    int percentDone() const;

    std::unique_ptr<GstElement, void (*)(GstElement*)> m_pipeline;
    QString m_source;
    QString m_target;
    bool m_finished = false;
};

// The message a conversion stopped by its progress callback raises.
QString conversionCancelledText();

} // namespace tlm
