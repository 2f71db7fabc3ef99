#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace tlm {

// The clock a clip plays by, in milliseconds from its start: it runs with
// the wall clock while playing, and stands while stopped, held, or on the
// manual clock (which only advance() moves on). The designer's preview and
// the engine's clip both keep time by it.
class TPlaybackClock {
public:
    qint64 now() const { return running() ? m_base + m_wall.elapsed() : m_base; }
    bool isPlaying() const { return m_playing; }
    bool isManual() const { return m_manual; }
    bool isHeld() const { return m_held; }

    // Each of these is false, changing nothing, when the clock already is so.
    bool start()
    {
        if (m_playing)
            return false;
        m_playing = true;
        m_wall.restart();
        return true;
    }
    bool stop()
    {
        if (!m_playing)
            return false;
        m_base = now();
        m_playing = false;
        return true;
    }
    bool setManual(bool manual) { return change(m_manual, manual); }
    bool setHeld(bool held) { return change(m_held, held); }

    // The position `ms`, from which a running clock goes on.
    void setNow(qint64 ms)
    {
        m_base = ms;
        m_wall.restart();
    }
    void advance(qint64 ms) { m_base += qMax<qint64>(0, ms); }

private:
    bool running() const { return m_playing && !m_manual && !m_held; }
    bool change(bool& flag, bool value)
    {
        if (flag == value)
            return false;
        m_base = now();
        flag = value;
        m_wall.restart();
        return true;
    }

    bool m_playing = false;
    bool m_manual = false;
    bool m_held = false;
    qint64 m_base = 0;
    QElapsedTimer m_wall;
};

} // namespace tlm
