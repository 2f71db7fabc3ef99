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
    AudioBox = new TSimpleComboBox(this);
    AudioBox->setObjectName(QStringLiteral("AudioBox"));
    AudioBox->setToolTip(QStringLiteral("The loaded audio files"));
    AudioBox->setGeometry(24, 16, 305, 161);
    AudioBox->setText(kListCaption);
    AudioBox->setEnabled(false);
    connect(AudioBox, &TSimpleComboBox::changed, this, handler([this] { AudioBoxChange(); }));

    auto* timeCaption = new QLabel(QStringLiteral("Time Between Tracks"), this);
    timeCaption->setGeometry(24, 186, 200, 15);
    AudioTime = new QScrollBar(Qt::Horizontal, this);
    AudioTime->setObjectName(QStringLiteral("AudioTime"));
    AudioTime->setToolTip(QStringLiteral("Time between two tracks"));
    AudioTime->setRange(0, 500);
    AudioTime->setValue(0);
    AudioTime->setEnabled(false);
    AudioTime->setGeometry(24, 204, 240, 16);
    onScrollChange(AudioTime, this, [this] { AudioTimeChange(); });
    TimeBetweenLabel = new QLabel(QStringLiteral("---"), this);
    TimeBetweenLabel->setObjectName(QStringLiteral("TimeBetweenLabel"));
    TimeBetweenLabel->setGeometry(272, 204, 57, 16);

    auto* preview = new QGroupBox(QStringLiteral("Preview audio"), this);
    preview->setObjectName(QStringLiteral("AudioPreviewGroup"));
    preview->setGeometry(24, 230, 305, 81);
    AudioPlayer = new TMediaPlayer(preview);
    AudioPlayer->setObjectName(QStringLiteral("AudioPlayer"));
    AudioPlayer->setToolTip(QStringLiteral("Preview Control"));
    AudioPlayer->setGeometry(12, 22, 87, 28);
    AudioPlayer->setOnClick([this](TMPBtnType button) { AudioPlayerClick(button); });
    // With no file open the player has nothing to act on.
    AudioPlayer->setEnabled(false);
    AudioProgressBar = new QProgressBar(preview);
    AudioProgressBar->setObjectName(QStringLiteral("AudioProgressBar"));
    AudioProgressBar->setRange(0, 100);
    AudioProgressBar->setValue(0);
    AudioProgressBar->setTextVisible(false);
    AudioProgressBar->setGeometry(112, 28, 181, 16);
    auto* lengthCaption = new QLabel(QStringLiteral("Length: "), preview);
    lengthCaption->setGeometry(12, 57, 46, 15);
    LabelAudioLength = new QLabel(QStringLiteral("LabelAudioLength"), preview);
    LabelAudioLength->setObjectName(QStringLiteral("LabelAudioLength"));
    LabelAudioLength->setGeometry(58, 57, 235, 15);

    BtnChooseAudio = new QPushButton(QStringLiteral("Choose &Audio (Midi/Wav)"), this);
    BtnChooseAudio->setObjectName(QStringLiteral("BtnChooseAudio"));
    BtnChooseAudio->setToolTip(QStringLiteral("Load in an Audio file"));
    BtnChooseAudio->setGeometry(24, 322, 161, 25);
    onButtonClick(BtnChooseAudio, this, [this] { BtnChooseAudioClick(); });
    AddAudioFolderBtn = new QPushButton(QStringLiteral("Add folder…"), this);
    AddAudioFolderBtn->setObjectName(QStringLiteral("AddAudioFolderBtn"));
    AddAudioFolderBtn->setToolTip(QStringLiteral("Add the sounds of a folder, in name order"));
    AddAudioFolderBtn->setGeometry(189, 322, 76, 25);
    onButtonClick(AddAudioFolderBtn, this, [this] { addFolderClick(); });
    AudioDelBtn = new QPushButton(QStringLiteral("&Delete"), this);
    AudioDelBtn->setObjectName(QStringLiteral("AudioDelBtn"));
    AudioDelBtn->setToolTip(QStringLiteral("Delete the selected file"));
    AudioDelBtn->setGeometry(269, 322, 60, 25);
    AudioDelBtn->setEnabled(false);
    onButtonClick(AudioDelBtn, this, [this] { AudioDelBtnClick(); });

    ChooseAudioMenuItem = m_menu->addAction(QStringLiteral("Choose &Audio"), this,
                                            handler([this] { BtnChooseAudioClick(); }));
    ChooseAudioMenuItem->setObjectName(QStringLiteral("ChooseAudioMenuItem"));
    m_menu->addAction(QStringLiteral("Add &folder…"), this, handler([this] { addFolderClick(); }))
        ->setObjectName(QStringLiteral("AddAudioFolderMenuItem"));
    m_menu->addSeparator();
    DeleteAudioMenuItem = m_menu->addAction(QStringLiteral("&Delete selection"), this,
                                            handler([this] { AudioDelBtnClick(); }));
    DeleteAudioMenuItem->setObjectName(QStringLiteral("DeleteAudioMenuItem"));
    DeleteAudioMenuItem->setEnabled(false);

    AudioTimer = new TTimer(this);
    AudioTimer->setObjectName(QStringLiteral("AudioTimer"));
    AudioTimer->setEnabled(false);
    AudioTimer->setInterval(500);
    AudioTimer->setOnTimer([this] { AudioTimerTimer(); });
}

void TAudioPage::BtnChooseAudioClick()
{
    TDesignModel& m = m_model;
    if (m.AudioEnabled)
        stopQuietly(AudioPlayer->player());
    if (m.AudioNo >= TDesignModel::kAudioLimit || m.AudioNo < 0)
        return;
    m_openDialog.Filter = kAudioFilter;
    if (m_openDialog.Execute())
        addTrack(m_openDialog.FileName);
}

void TAudioPage::addTracks(const QStringList& paths)
{
    stopQuietly(AudioPlayer->player());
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
    const int previousCurrent = m.AudioCurrent;
    const QString previousFile =
        AudioPlayer->player().isOpen() ? AudioPlayer->player().fileName() : QString();
    // The place may still hold a track of a design opened earlier (the
    // reader fills only the places it lists): a new track starts at 0.
    m.Audio[m.AudioNo] = AudioTrack{};
    m.Audio[m.AudioNo].AudioFile = path;
    m.AudioCurrent = m.AudioNo;
    const bool enabled = m.AudioEnabled;
    if (!OpenAudioPlayer()) {
        m.Audio[m.AudioNo] = AudioTrack{};
        m.AudioCurrent = previousCurrent;
        m.AudioEnabled = enabled;
        if (!previousFile.isEmpty()) {
            try {
                AudioPlayer->player().open(previousFile);
            } catch (const std::exception&) {
                AudioPlayer->setEnabled(false);
            }
        }
        return false;
    }
    AudioBox->addItem(path);
    AudioBox->setCurrentRow(AudioBox->count() - 1);
    ++m.AudioNo;
    AudioTime->setValue(m.Audio[m.AudioCurrent].TimeBetweenTracks);
    Q_EMIT playlistChanged();
    return true;
}

bool TAudioPage::OpenAudioPlayer()
{
    TDesignModel& m = m_model;
    const int current = m.AudioCurrent;
    const QString file = current >= 0 && current < TDesignModel::kAudioPlaces
                             ? m.Audio[current].AudioFile
                             : QString();
    try {
        AudioPlayer->player().open(file);
    } catch (const std::exception& e) {
        errorBox(QLatin1String(kSoundFailedTitle), errorMessage(e));
        return false;
    }
    AudioPlayer->setEnabled(true);
    LabelAudioLength->setText(QString::number(AudioPlayer->player().length()));
    m.AudioEnabled = true;
    AudioTime->setEnabled(true);
    AudioBox->setEnabled(true);
    AudioDelBtn->setEnabled(true);
    DeleteAudioMenuItem->setEnabled(true);
    return true;
}

void TAudioPage::AudioBoxChange()
{
    showSelectedTrack(true);
}

void TAudioPage::showSelectedTrack(bool open)
{
    TDesignModel& m = m_model;
    stopQuietly(AudioPlayer->player());
    const int row = AudioBox->currentRow();
    if (row < 0 || row >= TDesignModel::kAudioPlaces)
        return;
    m.AudioCurrent = row;
    if (open)
        OpenAudioPlayer();
    else
        AudioPlayer->player().close();
    AudioTime->setValue(m.Audio[row].TimeBetweenTracks);
}

void TAudioPage::AudioTimeChange()
{
    TDesignModel& m = m_model;
    if (m.AudioCurrent >= 0 && m.AudioCurrent < TDesignModel::kAudioPlaces)
        m.Audio[m.AudioCurrent].TimeBetweenTracks = AudioTime->value();
    TimeBetweenLabel->setText(QString::number(AudioTime->value()) + QStringLiteral(" Sec"));
}

void TAudioPage::AudioDelBtnClick()
{
    TDesignModel& m = m_model;
    stopQuietly(AudioPlayer->player());
    const int s = AudioBox->currentRow();
    if (s < 0 || s >= m.AudioNo)
        return;
    m.AudioCurrent = s;
    m.removeTrack(s);
    AudioBox->removeItem(s);
    Q_EMIT playlistChanged();
    if (m.AudioNo == 0) {
        AudioBox->setEnabled(false);
        AudioTime->setEnabled(false);
        AudioDelBtn->setEnabled(false);
        DeleteAudioMenuItem->setEnabled(false);
        m.AudioEnabled = false;
        AudioPlayer->setEnabled(false);
        AudioPlayer->player().close();
        LabelAudioLength->setText(QString());
        return;
    }
    AudioBox->setCurrentRow(s < AudioBox->count() ? s : s - 1);
    AudioBoxChange();
}

void TAudioPage::showEmptyPlaylist()
{
    // Until a track has been open the length label keeps its caption.
    const bool hadTrack = AudioBox->count() > 0 || AudioPlayer->player().isOpen();
    stopQuietly(AudioPlayer->player());
    AudioTimer->setEnabled(false);
    AudioBox->clear();
    AudioBox->setText(kListCaption);
    AudioBox->setEnabled(false);
    {
        // No track is current: the bar stores nothing while it returns to 0.
        const QSignalBlocker quiet(AudioTime);
        AudioTime->setValue(0);
    }
    AudioTime->setEnabled(false);
    TimeBetweenLabel->setText(QStringLiteral("---"));
    AudioDelBtn->setEnabled(false);
    DeleteAudioMenuItem->setEnabled(false);
    AudioPlayer->setEnabled(false);
    AudioPlayer->player().close();
    AudioProgressBar->setValue(0);
    if (hadTrack)
        LabelAudioLength->setText(QString());
}

void TAudioPage::AudioPlayerClick(TMPBtnType button)
{
    switch (button) {
    case TMPBtnType::btPlay:
        AudioTimer->setEnabled(true);
        break;
    case TMPBtnType::btStop:
        AudioProgressBar->setValue(0);
        AudioTimer->setEnabled(false);
        break;
    case TMPBtnType::btPause:
        break;
    }
}

void TAudioPage::AudioTimerTimer()
{
    const TAudioPlayer& player = AudioPlayer->player();
    const qint64 length = player.length();
    // Nothing measurable to follow (no file, or a file of no length).
    if (length <= 0) {
        AudioProgressBar->setValue(0);
        AudioTimer->setEnabled(false);
        return;
    }
    AudioProgressBar->setValue(
        int(qBound(qint64(0), player.position() * 100 / length, qint64(100))));
    if (AudioProgressBar->value() == 100)
        AudioTimer->setEnabled(false);
}

} // namespace tlm
