#pragma once

#include "design/designmodel.h"
#include "platform/filedialog.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;

namespace tlm {

class TMediaPlayer;
class TSimpleComboBox;
class TTimer;
enum class TMPBtnType;

// The Audio page: the playlist and its preview player.
class TAudioPage : public QWidget {
    Q_OBJECT
public:
    TAudioPage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu,
               QWidget* parent = nullptr);

    void BtnChooseAudioClick();
    // Adds the files at the end of the playlist in the order given, as many
    // as the playlist takes; each that does not play is said and skipped.
    void addTracks(const QStringList& paths);
    // "Add folder…": the folder's sounds in name order, as many as fit.
    void addFolderClick();
    // Opens the current track in the preview player; false (after its
    // message) when the file cannot be played.
    bool OpenAudioPlayer();
    void AudioBoxChange();
    // Shows the selected track; with `open` false the track is known not to
    // play, and the player is left closed without asking again.
    void showSelectedTrack(bool open);
    void AudioTimeChange();
    void AudioDelBtnClick();
    void AudioPlayerClick(TMPBtnType button);
    void AudioTimerTimer();
    // The page of a design without tracks: an empty, disabled playlist, no
    // file in the player, the labels as at start.
    void showEmptyPlaylist();
    // An opened design's tracks, the first selected; with
    // `firstTrackPlayable` false it is known not to play (see
    // showSelectedTrack()).
    void showPlaylist(const QStringList& tracks, bool firstTrackPlayable);
    // The pause between tracks the time bar shows, in seconds.
    int timeBetweenTracks() const;
    // The design's place of the track the player and time bar are on.
    int currentTrack() const { return m_audioCurrent; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

Q_SIGNALS:
    // A track was added or deleted.
    void playlistChanged();

private:
    void buildPage();
    bool addTrack(const QString& path);

    TDesignModel& m_model;
    TFileDialog& m_openDialog;
    QMenu* m_menu;
    // The track the player and the time bar are on; a place of the design,
    // checked before each use.
    int m_audioCurrent = 0;
    QScrollBar* m_audioTime = nullptr;
    QLabel* m_timeBetweenLabel = nullptr;
    TMediaPlayer* m_audioPlayer = nullptr;
    QProgressBar* m_audioProgressBar = nullptr;
    QLabel* m_labelAudioLength = nullptr;
    QPushButton* m_btnChooseAudio = nullptr;
    QPushButton* m_audioDelBtn = nullptr;
    QPushButton* m_addAudioFolderBtn = nullptr;
    QAction* m_chooseAudioMenuItem = nullptr;
    QAction* m_deleteAudioMenuItem = nullptr;
    // The preview's progress timer, 500 ms, off until Play.
    TTimer* m_audioTimer = nullptr;
    TSimpleComboBox* m_audioBox = nullptr;
};

} // namespace tlm
