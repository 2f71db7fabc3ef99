#pragma once

#include "platform/playbackclock.h"

#include <QObject>
#include <QTimer>

namespace tlm {

// What the designer's preview and the engine's clip share as players: the
// clock, the timer that shows the next frame when it is due, and the manual
// clock that tests and snapshots step. A player decodes and shows frames in
// tick() and showDue().
class TClipPlayback : public QObject {
public:
    virtual bool isOpen() const = 0;
    virtual qint64 length() const = 0; // milliseconds

    void setManualClock(bool manual);
    // Moves the manual clock on by `ms` and shows the frame then due.
    // Stopped, the clip steps without playing and stays at its last frame.
    void advance(qint64 ms);

protected:
    explicit TClipPlayback(QObject* parent);

    // Shows what is due now and sets the timer for the next frame.
    virtual void tick() = 0;
    // Shows the newest frame due at `now`; true when the clip has ended then.
    virtual bool showDue(qint64 now) = 0;

    TPlaybackClock m_clock;
    QTimer m_tickTimer;
    bool m_atEnd = false;
};

} // namespace tlm
