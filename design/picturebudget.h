#pragma once

#include <QString>

namespace tlm {

// The one rule for how many pixels a design's pictures may have: the engine
// holds all of them decoded at once (the "Config" bitmap, the logo, its mask
// and every background), 32 times a full HD screen in all. The container
// writer refuses a design beyond it, naming the picture that goes over, so a
// build that succeeds gives a saver that shows every picture; the engine
// applies the same rule to what it reads.
class TPictureBudget {
public:
    static constexpr qint64 kPixels = qint64(1) << 26;

    // Takes a picture's pixels; false, taking nothing, when they do not fit
    // in what is left.
    bool take(qint64 width, qint64 height);
    qint64 left() const { return m_left; }

    // "Background picture 3 (/m/sky.bmp, 3840 x 2160 pixels) ...": why a
    // picture that did not fit is refused.
    QString refusal(const QString& what, qint64 width, qint64 height) const;

private:
    qint64 m_left = kPixels;
};

} // namespace tlm
