// The Video page: the clip, its preview, its size and position.
#include "editor/videopage.h"

#include "design/clipfile.h"
#include "design/designopening.h"
#include "editor/droppedfiles.h"
#include "editor/tpanel.h"
#include "editor/tupdown.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "preview/videofloat.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace tlm {

namespace {

// One row serves two controls: name, caption and hint go to the button, menuName and menuCaption
// to the menu item, and both set the same width and height.
struct SizePreset {
    const char* name;
    const char* caption;
    const char* hint;
    const char* menuName;
    const char* menuCaption;
    int width;
    int height;
};

// The index of a row is the preset number given to SizePresetClick. The button and menu arrays in
// buildPage and SetSizeMenu follow this order, so a new or moved row means changing them and their
// loop bounds too.
constexpr SizePreset kSizes[] = {
    {"Btn160", "160x120", "160 x 120 pixels", "Menu160", "160 x 120", 160, 120},
    {"Btn240", "240x180", "240 x 180 pixels", "Menu240", "240 x 180", 240, 180},
    {"Btn320", "320x240", "320 x 240 pixels", "Menu320", "320 x 240", 320, 240},
    {"Btn400", "400x300", "400 x 300 pixels", "Menu400", "400 x 300", 400, 300},
    {"Btn640", "640x480", "640 x 480 pixels", "Menu640", "640 x 480", 640, 480},
};

// Built like SizePreset, but the button and the menu item share a position instead of a size.
struct PositionPreset {
    const char* name;
    const char* caption;
    const char* hint;
    const char* menuName;
    const char* menuCaption;
    VideoPosition position;
};

// The order must match posButtons and posMenus, which are paired with these rows by index.
constexpr PositionPreset kPositions[] = {
    {"BtnTopLeft", "TopLeft", "Top Left position", "TopLeftMenu", "Top Left",
     VideoPosition::TopLeft},
    {"BtnBotLeft", "BotLeft", "Bottom Left position", "BottomLeftMenu", "Bottom Left",
     VideoPosition::BottomLeft},
    {"BtnCenter", "Center", "Center position", "CenterMenu", "Center", VideoPosition::Center},
    {"BtnTopRight", "TopRight", "Top Right position", "TopRightMenu", "Top Right",
     VideoPosition::TopRight},
    {"BtnBotRight", "BotRight", "Bottom Right position", "BottomRightMenu", "Bottom Right",
     VideoPosition::BottomRight},
};

} // namespace

TVideoPage::TVideoPage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_openDialog(openDialog)
    , m_menu(menu)
{
    setObjectName(QStringLiteral("VideoTab"));
    setAcceptDrops(true);
    buildPage();
}

void TVideoPage::dragEnterEvent(QDragEnterEvent* event)
{
    acceptFileDrag(event);
}

void TVideoPage::dropEvent(QDropEvent* event)
{
    // The first file dropped becomes the clip, in place of the one loaded.
    const QStringList files = takeDroppedFiles(event);
    if (files.isEmpty())
        return;
    const QString clip = files.first();
    runHandler([this, clip] {
        if (m_model.videoLoaded())
            OnVideoDisable();
        m_model.VideoFile = clip;
        OnVideoEnable();
    });
}

void TVideoPage::buildPage()
{
    m_videoShowPanel = new TPanel(QStringLiteral("No Video Selected....."), this);
    m_videoShowPanel->setObjectName(QStringLiteral("VideoShowPanel"));
    m_videoShowPanel->setToolTip(QStringLiteral("Video Preview"));
    m_videoShowPanel->setGeometry(8, 8, 241, 169);

    m_videoLoadBtn = new QPushButton(QStringLiteral("&Choose a Video"), this);
    m_videoLoadBtn->setObjectName(QStringLiteral("VideoLoadBtn"));
    m_videoLoadBtn->setToolTip(QStringLiteral("Load a video file"));
    m_videoLoadBtn->setGeometry(256, 8, 95, 25);
    onButtonClick(m_videoLoadBtn, this, [this] { VideoLoadBtnClick(); });

    // Sizes: five presets and the two free up-downs.
    m_videoSizeGroup =
        new QGroupBox(QStringLiteral("Choose the size your video is shown at"), this);
    m_videoSizeGroup->setObjectName(QStringLiteral("VideoSizeGroup"));
    m_videoSizeGroup->setGeometry(8, 184, 341, 97);
    QPushButton** sizeButtons[] = {&m_btn160, &m_btn240, &m_btn320, &m_btn400, &m_btn640};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(QLatin1String(kSizes[i].caption), m_videoSizeGroup);
        button->setObjectName(QLatin1String(kSizes[i].name));
        button->setToolTip(QLatin1String(kSizes[i].hint));
        button->setGeometry(8 + i * 66, 22, 60, 25);
        button->setEnabled(false);
        onButtonClick(button, this, [this, i] { SizePresetClick(i); });
        *sizeButtons[i] = button;
    }
    QFont bold = font();
    bold.setBold(true);
    auto addUpDown = [this, &bold](const char* caption, const char* labelName, const char* name,
                                   const char* hint, const char* editName, const char* text, int x,
                                   QLabel*& label, TUpDown*& upDown, QLineEdit*& edit) {
        label = new QLabel(QLatin1String(caption), m_videoSizeGroup);
        label->setObjectName(QLatin1String(labelName));
        label->setFont(bold);
        label->setGeometry(x, 62, 44, 21);
        edit = new QLineEdit(QLatin1String(text), m_videoSizeGroup);
        edit->setObjectName(QLatin1String(editName));
        edit->setGeometry(x + 46, 60, 49, 23);
        edit->setEnabled(false);
        upDown = new TUpDown(m_videoSizeGroup);
        upDown->setObjectName(QLatin1String(name));
        upDown->setToolTip(QLatin1String(hint));
        upDown->setGeometry(x + 95, 60, 17, 23);
        upDown->setRange(0, 700);
        upDown->setIncrement(1);
        upDown->setPosition(QByteArray(text).toInt());
        upDown->setEnabled(false);
    };
    addUpDown("V-Size", "VideoVSizeLabel", "VideoVSizeUpDown", "In/decrease Vertical size",
              "VideoVSizeEdit", "320", 16, m_videoVSizeLabel, m_videoVSizeUpDown, m_videoVSizeEdit);
    addUpDown("H-Size", "VideoHSizeLabel", "VideoHSizeUpDown", "In/decrease Horizontal size",
              "VideoHSizeEdit", "240", 180, m_videoHSizeLabel, m_videoHSizeUpDown,
              m_videoHSizeEdit);
    connect(m_videoVSizeUpDown, &TUpDown::clicked, this, [this] { VideoVSizeUpDownClick(); });
    connect(m_videoHSizeUpDown, &TUpDown::clicked, this, [this] { VideoHSizeUpDownClick(); });

    // Positions.
    m_videoPosGroup = new QGroupBox(QStringLiteral("Choose the position of your video"), this);
    m_videoPosGroup->setObjectName(QStringLiteral("VideoPosGroup"));
    m_videoPosGroup->setGeometry(8, 288, 341, 59);
    QPushButton** posButtons[] = {&m_btnTopLeft, &m_btnBotLeft, &m_btnCenter, &m_btnTopRight,
                                  &m_btnBotRight};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(QLatin1String(kPositions[i].caption), m_videoPosGroup);
        button->setObjectName(QLatin1String(kPositions[i].name));
        button->setToolTip(QLatin1String(kPositions[i].hint));
        button->setGeometry(8 + i * 66, 22, 60, 25);
        button->setEnabled(false);
        const VideoPosition pos = kPositions[i].position;
        onButtonClick(button, this, [this, pos] { PositionClick(pos); });
        *posButtons[i] = button;
    }

    // The "Video" menu: the same commands, always enabled, with check marks.
    m_chooseVideoMenu = m_menu->addAction(QStringLiteral("Choose Video"), this,
                                          handler([this] { VideoLoadBtnClick(); }));
    m_chooseVideoMenu->setObjectName(QStringLiteral("ChooseVideoMenu"));
    m_menu->addSeparator();
    QAction** sizeMenus[] = {&m_menu160, &m_menu240, &m_menu320, &m_menu400, &m_menu640};
    for (int i = 0; i < 5; ++i) {
        QAction* action = m_menu->addAction(QLatin1String(kSizes[i].menuCaption), this,
                                            handler([this, i] { SizePresetClick(i); }));
        action->setObjectName(QLatin1String(kSizes[i].menuName));
        action->setCheckable(true);
        *sizeMenus[i] = action;
    }
    m_menu->addSeparator();
    QAction** posMenus[] = {&m_topLeftMenu, &m_bottomLeftMenu, &m_centerMenu, &m_topRightMenu,
                            &m_bottomRightMenu};
    for (int i = 0; i < 5; ++i) {
        const VideoPosition pos = kPositions[i].position;
        QAction* action = m_menu->addAction(QLatin1String(kPositions[i].menuCaption), this,
                                            handler([this, pos] { PositionClick(pos); }));
        action->setObjectName(QLatin1String(kPositions[i].menuName));
        action->setCheckable(true);
        *posMenus[i] = action;
    }
    m_menu160->setChecked(true);
    m_centerMenu->setChecked(true);
}

void TVideoPage::setVideoControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_btn160, m_btn240, m_btn320, m_btn400, m_btn640, m_videoVSizeUpDown,
             m_videoHSizeUpDown, m_videoVSizeEdit, m_videoHSizeEdit, m_btnTopLeft, m_btnBotLeft,
             m_btnCenter, m_btnTopRight, m_btnBotRight})
        w->setEnabled(enabled);
}

void TVideoPage::VideoLoadBtnClick()
{
    m_openDialog.Filter = clipFileFilter();
    // A cancelled dialog leaves the clip there is as it was.
    if (!m_openDialog.Execute())
        return;
    if (m_model.videoLoaded())
        OnVideoDisable();
    m_model.VideoFile = m_openDialog.FileName;
    OnVideoEnable();
}

void TVideoPage::OnVideoDisable()
{
    m_checkedClip.close();
    m_checkedClipPath.clear();
    setVideoControlsEnabled(false);
    delete m_videoFloat;
    m_videoFloat = nullptr;
    m_model.VideoFile.clear();
    // Hidden and shown again, so that it repaints with its caption.
    m_videoShowPanel->hide();
    m_videoShowPanel->show();
}

void TVideoPage::checkClip(const QString& path)
{
    m_checkedClip.close();
    m_checkedClipPath = path;
    m_checkedClip.open(path);
}

void TVideoPage::keepCheckedClip(const QString& path, TVideoDecoder opened)
{
    m_checkedClipPath = path;
    m_checkedClip = std::move(opened);
}

void TVideoPage::OnVideoEnable()
{
    TDesignModel& m = m_model;
    // A clip checked for another file, or never checked, is opened afresh.
    TVideoDecoder checked = std::move(m_checkedClip);
    if (m_checkedClipPath != m.VideoFile)
        checked.close();
    m_checkedClipPath.clear();
    if (m.VideoFile.isEmpty())
        return;
    // At most one preview: one left over from an earlier enable goes first.
    delete m_videoFloat;
    m_videoFloat = new TVideoFloat(m_videoShowPanel);
    m_videoFloat->setObjectName(QStringLiteral("VideoFloat"));
    m_videoFloat->setGeometry(0, 0, m_videoShowPanel->width(), m_videoShowPanel->height());
    m_videoFloat->setBgColor(Qt::black);
    m_videoFloat->show();
    try {
        m_videoFloat->setVideoFile(m.VideoFile, std::move(checked));
        m_videoShowPanel->show();
        m_previewSize = calcVideoPreview(m, m_videoShowPanel->size());
        placePreview();
        setVideoControlsEnabled(true);
    } catch (const std::exception& e) {
        errorBox(QLatin1String(kVideoFailedTitle), errorMessage(e));
        delete m_videoFloat;
        m_videoFloat = nullptr;
        // Whichever step failed, the page is back in its no-video state.
        videoDropped(m);
        setVideoControlsEnabled(false);
    }
}

void TVideoPage::CalcVideoPreview()
{
    m_previewSize = calcVideoPreview(m_model, m_videoShowPanel->size());
}

void TVideoPage::placePreview()
{
    m_videoFloat->setVideoWidth(m_previewSize.width());
    m_videoFloat->setVideoHeight(m_previewSize.height());
    m_videoFloat->setVideoLeft(m_model.VideoPosX);
    m_videoFloat->setVideoTop(m_model.VideoPosY);
}

void TVideoPage::SetSizeMenu()
{
    const TDesignModel& m = m_model;
    if (m_videoFloat)
        placePreview();
    m_videoVSizeEdit->setText(QString::number(m.VSize));
    m_videoHSizeEdit->setText(QString::number(m.HSize));
    m_videoVSizeUpDown->setPosition(m.VSize);
    m_videoHSizeUpDown->setPosition(m.HSize);
    QAction* sizeMenus[] = {m_menu160, m_menu240, m_menu320, m_menu400, m_menu640};
    QAction* posMenus[] = {m_topLeftMenu, m_bottomLeftMenu, m_centerMenu, m_topRightMenu,
                           m_bottomRightMenu};
    for (int i = 0; i < 5; ++i) {
        sizeMenus[i]->setChecked(m.HSize == kSizes[i].width && m.VSize == kSizes[i].height);
        posMenus[i]->setChecked(m.Pos == kPositions[i].position);
    }
}

// The preset indexes kSizes without a check, so it must be 0 to 4. Model first, then the
// calculation, then the controls: the other click methods below keep the same order.
void TVideoPage::SizePresetClick(int preset)
{
    m_model.HSize = kSizes[preset].width;
    m_model.VSize = kSizes[preset].height;
    CalcVideoPreview();
    SetSizeMenu();
}

void TVideoPage::PositionClick(VideoPosition position)
{
    m_model.Pos = position;
    CalcVideoPreview();
    SetSizeMenu();
}

void TVideoPage::VideoVSizeUpDownClick()
{
    m_model.VSize = m_videoVSizeUpDown->position();
    m_videoVSizeEdit->setText(QString::number(m_model.VSize));
    CalcVideoPreview();
    SetSizeMenu();
}

void TVideoPage::VideoHSizeUpDownClick()
{
    m_model.HSize = m_videoHSizeUpDown->position();
    m_videoHSizeEdit->setText(QString::number(m_model.HSize));
    CalcVideoPreview();
    SetSizeMenu();
}

QSize TVideoPage::showPanelSize() const
{
    return m_videoShowPanel->size();
}

} // namespace tlm
