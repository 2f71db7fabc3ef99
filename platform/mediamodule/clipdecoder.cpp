#include "platform/mediamodule/clipdecoder.h"

namespace tlm {

void TClipDecoder::open(const QString& path)
{
    // Decoded at the clip's own size: the player's display rectangle may
    // change between frames, so each is scaled as it is taken.
    m_clip.open(TMediaSource::file(path));
}

bool TClipDecoder::next(TVideoFrame& frame, QSize target)
{
    qint64 pts = 0;
    if (!m_clip.peek(-1, &pts))
        return false;
    QImage image = m_clip.take();
    if (target.isValid() && !target.isEmpty() && !image.isNull() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    frame.image = std::move(image);
    frame.ptsMs = pts;
    return true;
}

} // namespace tlm
