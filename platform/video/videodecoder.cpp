#include "platform/video/videodecoder.h"

#include "platform/mediamodule/mediamodule.h"

namespace tlm {

// The decoder is made by the media module on the first open().
struct TVideoDecoder::Private {
    std::unique_ptr<TVideoDecoderBackend> backend;
};

TVideoDecoder::TVideoDecoder()
    : d(std::make_unique<Private>())
{
}

// Defined here because destroying the unique_ptr needs the complete type Private, which the header
// only declares.
TVideoDecoder::~TVideoDecoder() = default;

// The moved-from decoder is left closed and usable, as a new one.
TVideoDecoder::TVideoDecoder(TVideoDecoder&& other) noexcept
    : d(std::make_unique<Private>())
{
    d->backend = std::move(other.d->backend);
}

TVideoDecoder& TVideoDecoder::operator=(TVideoDecoder&& other) noexcept
{
    if (this != &other)
        d->backend = std::move(other.d->backend);
    return *this;
}

void TVideoDecoder::open(const QString& path)
{
    // The previous clip is closed first, so a failing open does not leave it in use.
    close();
    if (!d->backend)
        d->backend = mediaModule().createVideoDecoder();
    d->backend->open(path);
}

void TVideoDecoder::close()
{
    if (d->backend)
        d->backend->close();
}

bool TVideoDecoder::isOpen() const
{
    return d->backend && d->backend->isOpen();
}

bool TVideoDecoder::next(TVideoFrame& frame, QSize target)
{
    return d->backend && d->backend->next(frame, target);
}

void TVideoDecoder::rewind()
{
    if (d->backend)
        d->backend->rewind();
}

QSize TVideoDecoder::frameSize() const
{
    return d->backend ? d->backend->frameSize() : QSize();
}

double TVideoDecoder::frameRate() const
{
    return d->backend ? d->backend->frameRate() : 25.0;
}

qint64 TVideoDecoder::frameDurationMs() const
{
    // 40 ms matches the default rate above: 1000 / 25.
    return d->backend ? d->backend->frameDurationMs() : 40;
}

qint64 TVideoDecoder::lengthMs() const
{
    return d->backend ? d->backend->lengthMs() : 0;
}

} // namespace tlm
