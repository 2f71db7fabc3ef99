// The Audio page: the playlist and its preview player.
#include "editor/audiopage.h"

#include "design/designopening.h"
#include "editor/droppedfiles.h"
#include "editor/tmediaplayer.h"
#include "editor/tsimplecombobox.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "platform/ttimer.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

namespace tlm {

namespace {
// Every sound the playlist takes first, then the two kinds one at a time.
const QString kAudioFilter =
    QStringLiteral("Sounds (*.wav *.mid *.mp3 *.ogg *.opus *.flac *.m4a *.aac)|"
                   "*.wav;*.mid;*.mp3;*.ogg;*.opus;*.flac;*.m4a;*.aac|"
                   "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid");
const QString kListCaption = QStringLiteral("Audio File List");
// The suffixes of the filter's first entry: what "Add folder…" takes.
const QStringList kSoundSuffixes = {"wav", "mid", "mp3", "ogg", "opus", "flac", "m4a", "aac"};

// Stopping the preview is a courtesy before the playlist changes; whatever
// the player says about it does not matter.
void stopQuietly(TAudioPlayer& player)
{
    try {
        player.stop();
    } catch (const std::exception&) {
    }
}
} // namespace

TAudioPage::TAudioPage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_openDialog(openDialog)
    , m_menu(menu)
{
    setObjectName(QStringLiteral("AudioTab"));
    setAcceptDrops(true);
    buildPage();
}

void TAudioPage::dragEnterEvent(QDragEnterEvent* event)
{
    acceptFileDrag(event);
}

void TAudioPage::dropEvent(QDropEvent* event)
{
    const QStringList files = takeDroppedFiles(event);
    if (!files.isEmpty())
        runHandler([this, files] { addTracks(files); });
}

void TAudioPage::addFolderClick()
{
    if (m_model.AudioNo >= TDesignModel::kAudioLimit)
        return;
    const QStringList files =
        chooseFolderFiles(QStringLiteral("Add the sounds of a folder"), kSoundSuffixes);
    if (!files.isEmpty())
        addTracks(files);
}

void TAudioPage::buildPage()
{
    m_audioBox = new TSimpleComboBox(this);
    m_audioBox->setObjectName(QStringLiteral("AudioBox"));
    m_audioBox->setToolTip(QStringLiteral("The loaded audio files"));
    m_audioBox->setGeometry(24, 16, 305, 161);
    m_audioBox->setText(kListCaption);
    m_audioBox->setEnabled(false);
    connect(m_audioBox, &TSimpleComboBox::changed, this, handler([this] { AudioBoxChange(); }));

    auto* timeCaption = new QLabel(QStringLiteral("Time Between Tracks"), this);
    timeCaption->setGeometry(24, 186, 200, 15);
    m_audioTime = new QScrollBar(Qt::Horizontal, this);
    m_audioTime->setObjectName(QStringLiteral("AudioTime"));
    m_audioTime->setToolTip(QStringLiteral("Time between two tracks"));
    m_audioTime->setRange(0, 500);
    m_audioTime->setValue(0);
    m_audioTime->setEnabled(false);
    m_audioTime->setGeometry(24, 204, 240, 16);
    onScrollChange(m_audioTime, this, [this] { AudioTimeChange(); });
    m_timeBetweenLabel = new QLabel(QStringLiteral("---"), this);
    m_timeBetweenLabel->setObjectName(QStringLiteral("TimeBetweenLabel"));
    m_timeBetweenLabel->setGeometry(272, 204, 57, 16);

    auto* preview = new QGroupBox(QStringLiteral("Preview audio"), this);
    preview->setObjectName(QStringLiteral("AudioPreviewGroup"));
    preview->setGeometry(24, 230, 305, 81);
    m_audioPlayer = new TMediaPlayer(preview);
    m_audioPlayer->setObjectName(QStringLiteral("AudioPlayer"));
    m_audioPlayer->setToolTip(QStringLiteral("Preview Control"));
    m_audioPlayer->setGeometry(12, 22, 87, 28);
    connect(m_audioPlayer, &TMediaPlayer::clicked, this,
            [this](TMPBtnType button) { AudioPlayerClick(button); });
    // With no file open the player has nothing to act on.
    m_audioPlayer->setEnabled(false);
    m_audioProgressBar = new QProgressBar(preview);
    m_audioProgressBar->setObjectName(QStringLiteral("AudioProgressBar"));
    m_audioProgressBar->setRange(0, 100);
    m_audioProgressBar->setValue(0);
    m_audioProgressBar->setTextVisible(false);
    m_audioProgressBar->setGeometry(112, 28, 181, 16);
    auto* lengthCaption = new QLabel(QStringLiteral("Length: "), preview);
    lengthCaption->setGeometry(12, 57, 46, 15);
    m_labelAudioLength = new QLabel(QStringLiteral("LabelAudioLength"), preview);
    m_labelAudioLength->setObjectName(QStringLiteral("LabelAudioLength"));
    m_labelAudioLength->setGeometry(58, 57, 235, 15);

    m_btnChooseAudio = new QPushButton(QStringLiteral("Choose &Audio (Midi/Wav)"), this);
    m_btnChooseAudio->setObjectName(QStringLiteral("BtnChooseAudio"));
    m_btnChooseAudio->setToolTip(QStringLiteral("Load in an Audio file"));
    m_btnChooseAudio->setGeometry(24, 322, 161, 25);
    onButtonClick(m_btnChooseAudio, this, [this] { BtnChooseAudioClick(); });
    m_addAudioFolderBtn = new QPushButton(QStringLiteral("Add folder…"), this);
    m_addAudioFolderBtn->setObjectName(QStringLiteral("AddAudioFolderBtn"));
    m_addAudioFolderBtn->setToolTip(QStringLiteral("Add the sounds of a folder, in name order"));
    m_addAudioFolderBtn->setGeometry(189, 322, 76, 25);
    onButtonClick(m_addAudioFolderBtn, this, [this] { addFolderClick(); });
    m_audioDelBtn = new QPushButton(QStringLiteral("&Delete"), this);
    m_audioDelBtn->setObjectName(QStringLiteral("AudioDelBtn"));
    m_audioDelBtn->setToolTip(QStringLiteral("Delete the selected file"));
    m_audioDelBtn->setGeometry(269, 322, 60, 25);
    m_audioDelBtn->setEnabled(false);
    onButtonClick(m_audioDelBtn, this, [this] { AudioDelBtnClick(); });

    m_chooseAudioMenuItem = m_menu->addAction(QStringLiteral("Choose &Audio"), this,
                                              handler([this] { BtnChooseAudioClick(); }));
    m_chooseAudioMenuItem->setObjectName(QStringLiteral("ChooseAudioMenuItem"));
    m_menu->addAction(QStringLiteral("Add &folder…"), this, handler([this] { addFolderClick(); }))
        ->setObjectName(QStringLiteral("AddAudioFolderMenuItem"));
    m_menu->addSeparator();
    m_deleteAudioMenuItem = m_menu->addAction(QStringLiteral("&Delete selection"), this,
                                              handler([this] { AudioDelBtnClick(); }));
    m_deleteAudioMenuItem->setObjectName(QStringLiteral("DeleteAudioMenuItem"));
    m_deleteAudioMenuItem->setEnabled(false);

    m_audioTimer = new TTimer(this);
    m_audioTimer->setObjectName(QStringLiteral("AudioTimer"));
    m_audioTimer->setEnabled(false);
    m_audioTimer->setInterval(500);
    m_audioTimer->setOnTimer([this] { AudioTimerTimer(); });
}

void TAudioPage::BtnChooseAudioClick()
{
    TDesignModel& m = m_model;
    if (m.AudioEnabled)
        stopQuietly(m_audioPlayer->player());
    if (m.AudioNo >= TDesignModel::kAudioLimit || m.AudioNo < 0)
        return;
    m_openDialog.Filter = kAudioFilter;
    if (m_openDialog.Execute())
        addTrack(m_openDialog.FileName);
}

void TAudioPage::addTracks(const QStringList& paths)
{
    stopQuietly(m_audioPlayer->player());
    for (const QString& path : paths) {
        if (m_model.AudioNo >= TDesignModel::kAudioLimit)
            return;
        addTrack(path);
    }
}

bool TAudioPage::addTrack(const QString& path)
{
    TDesignModel& m = m_model;
    if (m.AudioNo >= TDesignModel::kAudioLimit || m.AudioNo < 0)
        return false;
    // A file that does not play leaves the playlist, the design and the page
    // as they were, the preview back on the track it had open.
    const int previousCurrent = m_audioCurrent;
    const QString previousFile =
        m_audioPlayer->player().isOpen() ? m_audioPlayer->player().fileName() : QString();
    // The place may still hold a track of a design opened earlier (the
    // reader fills only the places it lists): a new track starts at 0.
    m.Audio[m.AudioNo] = AudioTrack{};
    m.Audio[m.AudioNo].AudioFile = path;
    m_audioCurrent = m.AudioNo;
    const bool enabled = m.AudioEnabled;
    if (!OpenAudioPlayer()) {
        m.Audio[m.AudioNo] = AudioTrack{};
        m_audioCurrent = previousCurrent;
        m.AudioEnabled = enabled;
        if (!previousFile.isEmpty()) {
            try {
                m_audioPlayer->player().open(previousFile);
            } catch (const std::exception&) {
                m_audioPlayer->setEnabled(false);
            }
        }
        return false;
    }
    m_audioBox->addItem(path);
    m_audioBox->setCurrentRow(m_audioBox->count() - 1);
    ++m.AudioNo;
    m_audioTime->setValue(m.Audio[m_audioCurrent].TimeBetweenTracks);
    Q_EMIT playlistChanged();
    return true;
}

bool TAudioPage::OpenAudioPlayer()
{
    TDesignModel& m = m_model;
    const int current = m_audioCurrent;
    const QString file = current >= 0 && current < TDesignModel::kAudioPlaces
                             ? m.Audio[current].AudioFile
                             : QString();
    try {
        m_audioPlayer->player().open(file);
    } catch (const std::exception& e) {
        errorBox(QLatin1String(kSoundFailedTitle), errorMessage(e));
        return false;
    }
    m_audioPlayer->setEnabled(true);
    m_labelAudioLength->setText(QString::number(m_audioPlayer->player().length()));
    m.AudioEnabled = true;
    m_audioTime->setEnabled(true);
    m_audioBox->setEnabled(true);
    m_audioDelBtn->setEnabled(true);
    m_deleteAudioMenuItem->setEnabled(true);
    return true;
}

void TAudioPage::AudioBoxChange()
{
    showSelectedTrack(true);
}

void TAudioPage::showSelectedTrack(bool open)
{
    TDesignModel& m = m_model;
    stopQuietly(m_audioPlayer->player());
    const int row = m_audioBox->currentRow();
    if (row < 0 || row >= TDesignModel::kAudioPlaces)
        return;
    m_audioCurrent = row;
    if (open)
        OpenAudioPlayer();
    else
        m_audioPlayer->player().close();
    m_audioTime->setValue(m.Audio[row].TimeBetweenTracks);
}

void TAudioPage::AudioTimeChange()
{
    TDesignModel& m = m_model;
    if (m_audioCurrent >= 0 && m_audioCurrent < TDesignModel::kAudioPlaces)
        m.Audio[m_audioCurrent].TimeBetweenTracks = m_audioTime->value();
    m_timeBetweenLabel->setText(QString::number(m_audioTime->value()) + QStringLiteral(" Sec"));
}

void TAudioPage::AudioDelBtnClick()
{
    TDesignModel& m = m_model;
    stopQuietly(m_audioPlayer->player());
    const int s = m_audioBox->currentRow();
    if (s < 0 || s >= m.AudioNo)
        return;
    m_audioCurrent = s;
    m.removeTrack(s);
    m_audioBox->removeItem(s);
    Q_EMIT playlistChanged();
    if (m.AudioNo == 0) {
        m_audioBox->setEnabled(false);
        m_audioTime->setEnabled(false);
        m_audioDelBtn->setEnabled(false);
        m_deleteAudioMenuItem->setEnabled(false);
        m.AudioEnabled = false;
        m_audioPlayer->setEnabled(false);
        m_audioPlayer->player().close();
        m_labelAudioLength->setText(QString());
        return;
    }
    m_audioBox->setCurrentRow(s < m_audioBox->count() ? s : s - 1);
    AudioBoxChange();
}

void TAudioPage::showEmptyPlaylist()
{
    // Until a track has been open the length label keeps its caption.
    const bool hadTrack = m_audioBox->count() > 0 || m_audioPlayer->player().isOpen();
    stopQuietly(m_audioPlayer->player());
    m_audioTimer->setEnabled(false);
    m_audioBox->clear();
    m_audioBox->setText(kListCaption);
    m_audioBox->setEnabled(false);
    {
        // No track is current: the bar stores nothing while it returns to 0.
        const QSignalBlocker quiet(m_audioTime);
        m_audioTime->setValue(0);
    }
    m_audioTime->setEnabled(false);
    m_timeBetweenLabel->setText(QStringLiteral("---"));
    m_audioDelBtn->setEnabled(false);
    m_deleteAudioMenuItem->setEnabled(false);
    m_audioPlayer->setEnabled(false);
    m_audioPlayer->player().close();
    m_audioProgressBar->setValue(0);
    if (hadTrack)
        m_labelAudioLength->setText(QString());
}

void TAudioPage::AudioPlayerClick(TMPBtnType button)
{
    switch (button) {
    case TMPBtnType::btPlay:
        m_audioTimer->setEnabled(true);
        break;
    case TMPBtnType::btStop:
        m_audioProgressBar->setValue(0);
        m_audioTimer->setEnabled(false);
        break;
    case TMPBtnType::btPause:
        break;
    }
}

void TAudioPage::AudioTimerTimer()
{
    const TAudioPlayer& player = m_audioPlayer->player();
    const qint64 length = player.length();
    // Nothing measurable to follow (no file, or a file of no length).
    if (length <= 0) {
        m_audioProgressBar->setValue(0);
        m_audioTimer->setEnabled(false);
        return;
    }
    m_audioProgressBar->setValue(
        int(qBound(qint64(0), player.position() * 100 / length, qint64(100))));
    if (m_audioProgressBar->value() == 100)
        m_audioTimer->setEnabled(false);
}

void TAudioPage::showPlaylist(const QStringList& tracks, bool firstTrackPlayable)
{
    m_audioBox->clear();
    for (const QString& track : tracks)
        m_audioBox->addItem(track);
    m_audioBox->setCurrentRow(0);
    showSelectedTrack(firstTrackPlayable);
}

int TAudioPage::timeBetweenTracks() const
{
    return m_audioTime->value();
}

} // namespace tlm
