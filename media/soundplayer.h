#pragma once

#include "media/mediasource.h"

#include <QObject>
#include <QTimer>

#include <memory>

typedef struct _GstElement GstElement;

namespace tlm {

class TByteFeed;

// Plays one sound track, WAV, MIDI or compressed (whatever GStreamer's
// decodebin can decode: wavparse, midiparse and the machine's MIDI
// synthesiser, mpg123, vorbis, opus, flac, and AAC where libav or faad is
// installed) to the
// system's audio output. Open is synchronous: the track is prerolled and a
// track that cannot play raises TError with GStreamer's cause, naming any
// plugin found missing.
class TSoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit TSoundPlayer(QObject* parent = nullptr);
    ~TSoundPlayer() override;

    void open(const TMediaSource& source);
    void close();
    bool isOpen() const { return m_pipeline != nullptr; }
    // From the start, or from where pause() held it; completed() follows
    // at the end.
    void play();
    // Holds the track where it is; play() goes on from there.
    void pause();
    // Halts and rewinds.
    void stop();
    // Where the track stands in milliseconds, 0 when nothing is open or the
    // pipeline cannot tell.
    qint64 positionMs() const;

    // The cause of the last playback failure (empty if none).
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // The track played to its end, or playback failed (see errorString()).
    void completed();

private:
    void pollBus();

    std::unique_ptr<TByteFeed> m_feed;
    GstElement* m_pipeline = nullptr;
    QTimer m_busTimer;
    QString m_error;
    bool m_playing = false;
    bool m_paused = false;
};

} // namespace tlm
