#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace tlm {
class TSoundPlayer;
}

namespace tlm::engine {

// The design's sound: the tracks in order, each followed by its silence,
// then again from the first. A track that cannot be played is reported once
// on standard error and skipped; when none can, the sound stops.
class TSoundtrack : public QObject {
    Q_OBJECT
public:
    // A whole file, or `length` bytes at `offset` of it (a container's entry).
    struct TTrack {
        QString path;
        int silenceSeconds = 0;
        qint64 offset = 0;
        qint64 length = -1;
        QByteArray bytes = {}; // without a path
        QString name = {};     // the file the design named, for messages
    };

    explicit TSoundtrack(std::vector<TTrack> tracks, QObject* parent = nullptr);
    ~TSoundtrack() override;

    // What its messages start with: the saver's file name ("Saver.scr").
    QString saverName;

    void start();
    void stop();
    int currentTrack() const { return m_current; }

Q_SIGNALS:
    void trackStarted(int index);
    // The track played to its end; its silence begins.
    void trackEnded(int index);

private:
    void playCurrent();
    void onCompleted();
    // One line on standard error, after the saver's name.
    void say(const QString& message);
    // "sound file 2 (b.mid) cannot be played: ...", tracks counted from 1.
    void sayCannotPlay(int index, const QString& why);

    std::vector<TTrack> m_tracks;
    std::vector<bool> m_failed;
    TSoundPlayer* m_player = nullptr;
    QTimer m_silence;
    int m_current = 0;
    bool m_running = false;
};

} // namespace tlm::engine
