#pragma once

#include "media/mediasource.h"

#include <QObject>
#include <QTimer>

#include <memory>

typedef struct _GstElement GstElement;

namespace tlm {

class TByteFeed;

// Plays one sound track, WAV or MIDI (whatever GStreamer's decodebin can
// decode: wavparse, or midiparse and the machine's MIDI synthesiser) to the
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
    // From the start; completed() follows at the end.
    void play();
    void stop();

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
};

} // namespace tlm
