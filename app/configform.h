#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "platform/filedialog.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace tlm {

class THelpWindow;
class TNameForm;
class TZipMaster;
class TMediaPlayer;
class TSimpleComboBox;
class TTimer;
enum class TMPBtnType;
class TImage;
class TImageCircle;
class TImageFloat;
class TPanel;
class TUpDown;
class TVideoFloat;

// The main window: the tabbed editor of one design. Its event handlers carry
// the editor's logic; each page's handlers live in that page's source file
// (editor/videopage.cpp and so on), this file declares them all.
class TConfigForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget* parent = nullptr);
    ~TConfigForm() override;

    TDesignModel& model() { return m_model; }
    const TDesignModel& model() const { return m_model; }
    TDesignList& designList() { return m_designList; }

    // ---- Start-up and shell (app/configform.cpp) ----
    // Runs once, on the first showing; callable directly when the window is
    // never shown (command line).
    void FormShow();
    // FormShow's steps that do not touch the working copy.
    void prepareDesignList();
    bool formShown() const { return m_formShown; }
    void BtnHelpInfoClick();
    void BtnAboutClick();
    // Opens the help window at the section of a page's help context (0: contents).
    void showHelp(int context);
    int helpContextOfCurrentPage() const;
    QString helpFile() const { return m_helpFile; }

    // ---- Leaving the program (app/exitcommands.cpp) ----
    void BtnSaveExitClick();
    void BtnExitClick();
    void FormDestroy();
    // Set by the exit commands; the program's main() ends the loop on it.
    bool quitRequested() const { return m_quitRequested; }

    // ---- Design list writer and reader (app/designio.cpp) ----
    void CreateFileList();
    void OnInitialize();

    // ---- File page (app/filepage.cpp) ----
    void LoadFileBtnClick();
    void SaveFileBtnClick();
    void FileTabEnter();
    // Opens a design file as "&Load" does once the dialog has answered.
    void openDesignFile(const QString& path);

    // ---- Video page (editor/videopage.cpp) ----
    void VideoLoadBtnClick();
    void OnVideoEnable();
    void OnVideoDisable();
    void CalcVideoPreview();
    void SetSizeMenu();
    void Btn160Click();
    void Btn240Click();
    void Btn320Click();
    void Btn400Click();
    void Btn640Click();
    void BtnTopLeftClick();
    void BtnBotLeftClick();
    void BtnCenterClick();
    void BtnTopRightClick();
    void BtnBotRightClick();
    void VideoVSizeUpDownClick();
    void VideoHSizeUpDownClick();
    void NoneScrBtnClick();
    void VideoScrBtnClick();
    void ImageScrBtnClick();
    // The video preview while a video is enabled, else null.
    TVideoFloat* videoPreview() const { return m_videoFloat; }

    // ---- Image page (editor/imagepage.cpp) ----
    void ImageLoadBtnClick();
    void OnImageLoad();
    void OnMaskLoad();
    void ImgWidthBarChange();
    void ImgHeightBarChange();
    void BtnSizeResetClick();
    void ImageControlEnter();
    void RadMaskEnabledClick();
    // Reader step 14: brings the logo back at the size read.
    void restoreLogo();
    QTabWidget* ImageControl = nullptr;
    QWidget* Logo = nullptr;
    QWidget* Mask = nullptr;
    TPanel* ImagePanel = nullptr;
    TImage* Image = nullptr;
    TPanel* MaskPanel = nullptr;
    TImage* LogoMask = nullptr;
    QGroupBox* ImageSizeGroup = nullptr;
    QScrollBar* ImgWidthBar = nullptr;
    QScrollBar* ImgHeightBar = nullptr;
    QPushButton* BtnSizeReset = nullptr;
    QPushButton* ImageLoadBtn = nullptr;
    QCheckBox* RadMaskEnabled = nullptr;
    QAction* ChooseImageMenuItem = nullptr;

    // ---- BackGround page (editor/backgroundpage.cpp) ----
    void BtnSelectBgImgClick();
    // Loads picture BgCurrent into the preview; false (after its message)
    // when the file is not a usable BMP.
    bool OnBgFileLoad();
    void BgListBoxClick();
    void SetBgControls();
    void SetTiledControls();
    void TransitionBoxChange();
    void BgSpeedBarChange();
    void BgTransTimeBarChange();
    void PosXBgBarChange();
    void PosYBgBarChange();
    void ChkTiledClick();
    void BtnDeleteImgClick();
    void BgEnable();
    void BgDisable();
    TPanel* BgPanel = nullptr;
    TImage* BgImage = nullptr;
    QComboBox* TransitionBox = nullptr;
    // BgListBox (below) is the list of a simple combo box; this is its edit field.
    QLineEdit* BgListEdit = nullptr;
    QScrollBar* BgSpeedBar = nullptr;
    QScrollBar* BgTransTimeBar = nullptr;
    QScrollBar* PosXBgBar = nullptr;
    QScrollBar* PosYBgBar = nullptr;
    QLabel* BgSpeedValue = nullptr;
    QLabel* BgTransTimeValue = nullptr;
    QLabel* PosXBgValue = nullptr;
    QLabel* PosYBgValue = nullptr;
    QPushButton* BtnSelectBgImg = nullptr;
    QPushButton* BtnDeleteImg = nullptr;
    QCheckBox* ChkTiled = nullptr;
    QRadioButton* RadStraight = nullptr;
    QRadioButton* RadMoved = nullptr;
    QRadioButton* RadH = nullptr;
    QRadioButton* RadV = nullptr;
    QAction* NewImageMenuItem = nullptr;
    QAction* DeleteSelectionMenuItem = nullptr;

    // ---- Effects page (editor/effectspage.cpp) ----
    void NoEffectBtnClick();
    void FloatingLogoBtnClick();
    void CircleLogoBtnClick();
    void FloatSpeedBarChange();
    void FloatStepXBarChange();
    void FloatStepYBarChange();
    void CircleSpeedBarChange();
    void CircleDiameterXBarChange();
    void CircleDiameterYBarChange();
    void CircleNoBarChange();
    void ChkElipseClick();
    void ChkCenterClick();
    void hideEffectPreviews();
    TPanel* NoEffectPanel = nullptr;
    TImageFloat* ImageFloatEffect = nullptr;
    TImageCircle* ImageCircleEffect = nullptr;
    QGroupBox* ChooseEffectGroup = nullptr;
    QRadioButton* NoEffectBtn = nullptr;
    QRadioButton* FloatingLogoBtn = nullptr;
    QRadioButton* BouncingLogoBtn = nullptr;
    QRadioButton* CircleLogoBtn = nullptr;
    QRadioButton* LissaJousLogoBtn = nullptr;
    QGroupBox* FloatEffectPanel = nullptr;
    QScrollBar* FloatSpeedBar = nullptr;
    QScrollBar* FloatStepXBar = nullptr;
    QScrollBar* FloatStepYBar = nullptr;
    QGroupBox* CircleEffectPanel = nullptr;
    QScrollBar* CircleSpeedBar = nullptr;
    QScrollBar* CircleDiameterXBar = nullptr;
    QCheckBox* ChkElipse = nullptr;
    QCheckBox* ChkCenter = nullptr;
    QScrollBar* CircleDiameterYBar = nullptr;
    QScrollBar* CircleNoBar = nullptr;

    // ---- Audio page (editor/audiopage.cpp) ----
    void BtnChooseAudioClick();
    // Opens track AudioCurrent in the preview player; false (after its
    // message) when the file cannot be played.
    bool OpenAudioPlayer();
    void AudioBoxChange();
    void AudioTimeChange();
    void AudioDelBtnClick();
    void AudioPlayerClick(TMPBtnType button);
    void AudioTimerTimer();
    QScrollBar* AudioTime = nullptr;
    QLabel* TimeBetweenLabel = nullptr;
    TMediaPlayer* AudioPlayer = nullptr;
    QProgressBar* AudioProgressBar = nullptr;
    QLabel* LabelAudioLength = nullptr;
    QPushButton* BtnChooseAudio = nullptr;
    QPushButton* AudioDelBtn = nullptr;
    QAction* ChooseAudioMenuItem = nullptr;
    QAction* DeleteAudioMenuItem = nullptr;
    // The preview's progress timer, 500 ms, off until Play.
    TTimer* AudioTimer = nullptr;

    // ---- Distribute page (distribute/distributepage.cpp) ----
    // Builds the container for the current design and the current design
    // list (callers rebuild it first) at `fileName`. The build is
    // personalised when `personalised` or WizardBuild is set; WizardBuild is
    // cleared first, whatever happens later. Raises on failure and then
    // leaves no file behind (an existing target stays as it was). Sets
    // PayloadEnd.
    void CreateFileA(const QString& fileName, bool personalised);
    void ConfigBitmapLoadClick();
    void SaveScrBtnClick();
    void SaveZipBtnClick();
    void SaveSetupBtnClick();
    // The zip component's OnProgress: 0 a file starts, 1 one step, 2 batch end.
    void ZipMasterProgress(QObject* Sender, int ProgrType, const QString& Filename,
                           qint64 FileSize);
    TZipMaster* ZipMaster = nullptr;
    TNameForm* NameForm = nullptr;
    bool WizardBuild = false;
    int PayloadEnd = 0;
    QGroupBox* ConfigGroup = nullptr;
    QLabel* ConfigImagePanel = nullptr; // "No Bitmap Selected....." behind the picture
    QLabel* ConfigImage = nullptr;
    QPushButton* ConfigBitmapLoad = nullptr;
    QLineEdit* TextUnderBitmap = nullptr;
    QLineEdit* TextRow1 = nullptr;
    QLineEdit* TextRow2 = nullptr;
    QLineEdit* TextRow3 = nullptr;
    QLineEdit* TextRow4 = nullptr;
    QGroupBox* CreateFilesGroup = nullptr;
    QPushButton* SaveScrBtn = nullptr;
    QPushButton* SaveZipBtn = nullptr;
    QPushButton* SaveSetupBtn = nullptr;
    // "Build for": the system the three buttons build for (items carry the
    // keys of distribute/targetsystem.h); a choice made here is remembered.
    QComboBox* TargetSystemBox = nullptr;
    QAction* LoadConfigBitmapItem = nullptr;
    QAction* SaveScrItem = nullptr;
    QAction* SaveZipItem = nullptr;
    QAction* SaveSetupItem = nullptr;

    // Controls, public so tests drive the real window.
    QTabWidget* PageControl = nullptr;
    QWidget* VideoTab = nullptr;
    QWidget* AudioTab = nullptr;
    QWidget* ImageTab = nullptr;
    QWidget* BackGroundTab = nullptr;
    QWidget* EffectTab = nullptr;
    QWidget* DistributeTab = nullptr;
    QWidget* FileTab = nullptr;
    QWidget* InfoTab = nullptr;
    QProgressBar* ZipProgressBar = nullptr;
    QPushButton* BtnSaveExit = nullptr;
    QPushButton* BtnExit = nullptr;
    QPushButton* BtnHelpInfo = nullptr;
    QPushButton* BtnAbout = nullptr;
    QMenu* FileMenu = nullptr;
    QMenu* AudioMenu = nullptr;
    QMenu* VideoMenu = nullptr;
    QMenu* ImageMenu = nullptr;
    QMenu* BackgroundMenu = nullptr;
    QMenu* DistributeMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    // File page
    QPushButton* LoadFileBtn = nullptr;
    QPushButton* SaveFileBtn = nullptr;
    QPlainTextEdit* Memo = nullptr;
    // Video page
    TPanel* VideoShowPanel = nullptr;
    QGroupBox* VideoSizeGroup = nullptr;
    QPushButton* Btn160 = nullptr;
    QPushButton* Btn240 = nullptr;
    QPushButton* Btn320 = nullptr;
    QPushButton* Btn400 = nullptr;
    QPushButton* Btn640 = nullptr;
    QLabel* VideoVSizeLabel = nullptr;
    TUpDown* VideoVSizeUpDown = nullptr;
    QLineEdit* VideoVSizeEdit = nullptr;
    QLabel* VideoHSizeLabel = nullptr;
    TUpDown* VideoHSizeUpDown = nullptr;
    QLineEdit* VideoHSizeEdit = nullptr;
    QGroupBox* VideoPosGroup = nullptr;
    QPushButton* BtnTopLeft = nullptr;
    QPushButton* BtnBotLeft = nullptr;
    QPushButton* BtnCenter = nullptr;
    QPushButton* BtnTopRight = nullptr;
    QPushButton* BtnBotRight = nullptr;
    QPushButton* VideoLoadBtn = nullptr;
    QAction* ChooseVideoMenu = nullptr;
    QAction* Menu160 = nullptr;
    QAction* Menu240 = nullptr;
    QAction* Menu320 = nullptr;
    QAction* Menu400 = nullptr;
    QAction* Menu640 = nullptr;
    QAction* TopLeftMenu = nullptr;
    QAction* BottomLeftMenu = nullptr;
    QAction* CenterMenu = nullptr;
    QAction* TopRightMenu = nullptr;
    QAction* BottomRightMenu = nullptr;
    // Video page / "Screensaver Type" group (shown on the Image page)
    QGroupBox* ScreensaverTypeGroup = nullptr;
    QRadioButton* NoneScrBtn = nullptr;
    QRadioButton* VideoScrBtn = nullptr;
    QRadioButton* ImageScrBtn = nullptr;
    // BackGround page
    QListWidget* BgListBox = nullptr;
    // Audio page
    TSimpleComboBox* AudioBox = nullptr;

    TFileDialog OpenDialog{FileDialogKind::Open};
    TFileDialog SaveDialog{FileDialogKind::Save};

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Exit steps 5 to 7: working copy, video preview, quit request.
    void leaveProgram();
    void buildMenus();
    void buildFrame();
    void buildFilePage();
    void buildInfoPage();
    void buildVideoPage();
    void buildAudioPage();
    void buildImagePage();
    void buildBackGroundPage();
    void buildEffectsPage();
    void buildDistributePage();

    TDesignModel m_model;
    TDesignList m_designList;
    THelpWindow* m_helpWindow = nullptr;
    QString m_helpFile;
    bool m_formShown = false;
    bool m_quitRequested = false;

    // Video page
    void setVideoControlsEnabled(bool enabled);
    TVideoFloat* m_videoFloat = nullptr;
};

} // namespace tlm
