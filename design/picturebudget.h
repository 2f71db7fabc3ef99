#pragma once

#include <QSize>
#include <QString>

#include <array>

namespace tlm {

// The one rule for how many pixels a design's pictures may have: what the
// engine holds decoded at once. That is the "Config" bitmap, the logo and
// its mask for the whole run, and of the backgrounds at most three at a
// time (the one going out, the one coming in and the one decoded ahead);
// the rest stay as their stored bytes in the container. So the pictures
// held for the whole run and the three largest backgrounds together may
// have 32 times a full HD screen's pixels. A picture counts as the engine
// holds it (TStoredPicture::heldSize(): a photo at most fitted into
// 3840 x 2160), not as stored. The container writer refuses a
// design beyond it, naming the picture that goes over, so a build that
// succeeds gives a saver that shows every picture; the engine applies the
// same rule to what it reads.
class TPictureBudget {
public:
    static constexpr qint64 kPixels = qint64(1) << 26;
    static constexpr int kHeldBackgrounds = 3;

    enum class Held {
        WholeRun,   // the "Config" bitmap, the logo, the mask
        Background, // held only while shown, coming in or decoded ahead
    };

    // The size a logo or mask is held at: stretched to `drawn` (the Image
    // page's chosen size; empty for none) when that is larger than `held`,
    // the size it is decoded at.
    static QSize heldAtDrawn(QSize held, QSize drawn)
    {
        return qint64(drawn.width()) * drawn.height() > qint64(held.width()) * held.height() ? drawn
                                                                                             : held;
    }

    // Takes a picture's pixels; false, taking nothing, when they do not fit
    // in what is left for a picture of its kind.
    bool take(qint64 width, qint64 height, Held held);

    // "Background picture 3 (/m/sky.bmp, 3840 x 2160 pixels) ...": why the
    // picture that last did not fit was refused.
    QString refusal(const QString& what, qint64 width, qint64 height) const;

private:
    // What is left for a picture of this kind.
    qint64 room(Held held) const;

    qint64 m_wholeRun = 0;
    // The largest backgrounds taken, largest first (0: none).
    std::array<qint64, kHeldBackgrounds> m_largest{};
    qint64 m_roomAtRefusal = kPixels;
};

} // namespace tlm
