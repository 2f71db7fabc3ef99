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

struct SizePreset {
    const char* name;
    const char* caption;
    const char* hint;
    const char* menuName;
    const char* menuCaption;
    int width;
    int height;
};

constexpr SizePreset kSizes[] = {
    {"Btn160", "160x120", "160 x 120 pixels", "Menu160", "160 x 120", 160, 120},
    {"Btn240", "240x180", "240 x 180 pixels", "Menu240", "240 x 180", 240, 180},
    {"Btn320", "320x240", "320 x 240 pixels", "Menu320", "320 x 240", 320, 240},
    {"Btn400", "400x300", "400 x 300 pixels", "Menu400", "400 x 300", 400, 300},
    {"Btn640", "640x480", "640 x 480 pixels", "Menu640", "640 x 480", 640, 480},
};

struct PositionPreset {
    const char* name;
    const char* caption;
    const char* hint;
    const char* menuName;
    const char* menuCaption;
    VideoPosition position;
};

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
        if (m_model.VideoLoaded)
            OnVideoDisable();
        m_model.VideoFile = clip;
        OnVideoEnable();
    });
}

void TVideoPage::buildPage()
{
    VideoShowPanel = new TPanel(QStringLiteral("No Video Selected....."), this);
    VideoShowPanel->setObjectName(QStringLiteral("VideoShowPanel"));
    VideoShowPanel->setToolTip(QStringLiteral("Video Preview"));
    VideoShowPanel->setGeometry(8, 8, 241, 169);

    VideoLoadBtn = new QPushButton(QStringLiteral("&Choose a Video"), this);
    VideoLoadBtn->setObjectName(QStringLiteral("VideoLoadBtn"));
    VideoLoadBtn->setToolTip(QStringLiteral("Load a video file"));
    VideoLoadBtn->setGeometry(256, 8, 95, 25);
    onButtonClick(VideoLoadBtn, this, [this] { VideoLoadBtnClick(); });

    // Sizes: five presets and the two free up-downs.
    VideoSizeGroup = new QGroupBox(QStringLiteral("Choose the size your video is shown at"), this);
    VideoSizeGroup->setObjectName(QStringLiteral("VideoSizeGroup"));
    VideoSizeGroup->setGeometry(8, 184, 341, 97);
    QPushButton** sizeButtons[] = {&Btn160, &Btn240, &Btn320, &Btn400, &Btn640};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(QLatin1String(kSizes[i].caption), VideoSizeGroup);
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
        label = new QLabel(QLatin1String(caption), VideoSizeGroup);
        label->setObjectName(QLatin1String(labelName));
        label->setFont(bold);
        label->setGeometry(x, 62, 44, 21);
        edit = new QLineEdit(QLatin1String(text), VideoSizeGroup);
        edit->setObjectName(QLatin1String(editName));
        edit->setGeometry(x + 46, 60, 49, 23);
        edit->setEnabled(false);
        upDown = new TUpDown(VideoSizeGroup);
        upDown->setObjectName(QLatin1String(name));
        upDown->setToolTip(QLatin1String(hint));
        upDown->setGeometry(x + 95, 60, 17, 23);
        upDown->setRange(0, 700);
        upDown->setIncrement(1);
        upDown->setPosition(QByteArray(text).toInt());
        upDown->setEnabled(false);
    };
    addUpDown("V-Size", "VideoVSizeLabel", "VideoVSizeUpDown", "In/decrease Vertical size",
              "VideoVSizeEdit", "320", 16, VideoVSizeLabel, VideoVSizeUpDown, VideoVSizeEdit);
    addUpDown("H-Size", "VideoHSizeLabel", "VideoHSizeUpDown", "In/decrease Horizontal size",
              "VideoHSizeEdit", "240", 180, VideoHSizeLabel, VideoHSizeUpDown, VideoHSizeEdit);
    VideoVSizeUpDown->setOnClick([this](TUpDown::Button) { VideoVSizeUpDownClick(); });
    VideoHSizeUpDown->setOnClick([this](TUpDown::Button) { VideoHSizeUpDownClick(); });

    // Positions.
    VideoPosGroup = new QGroupBox(QStringLiteral("Choose the position of your video"), this);
    VideoPosGroup->setObjectName(QStringLiteral("VideoPosGroup"));
    VideoPosGroup->setGeometry(8, 288, 341, 59);
    QPushButton** posButtons[] = {&BtnTopLeft, &BtnBotLeft, &BtnCenter, &BtnTopRight, &BtnBotRight};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(QLatin1String(kPositions[i].caption), VideoPosGroup);
        button->setObjectName(QLatin1String(kPositions[i].name));
        button->setToolTip(QLatin1String(kPositions[i].hint));
        button->setGeometry(8 + i * 66, 22, 60, 25);
        button->setEnabled(false);
        const VideoPosition pos = kPositions[i].position;
        onButtonClick(button, this, [this, pos] { PositionClick(pos); });
        *posButtons[i] = button;
    }

    // The "Video" menu: the same commands, always enabled, with check marks.
    ChooseVideoMenu = m_menu->addAction(QStringLiteral("Choose Video"), this,
                                        handler([this] { VideoLoadBtnClick(); }));
    ChooseVideoMenu->setObjectName(QStringLiteral("ChooseVideoMenu"));
    m_menu->addSeparator();
    QAction** sizeMenus[] = {&Menu160, &Menu240, &Menu320, &Menu400, &Menu640};
    for (int i = 0; i < 5; ++i) {
        QAction* action = m_menu->addAction(QLatin1String(kSizes[i].menuCaption), this,
                                            handler([this, i] { SizePresetClick(i); }));
        action->setObjectName(QLatin1String(kSizes[i].menuName));
        action->setCheckable(true);
        *sizeMenus[i] = action;
    }
    m_menu->addSeparator();
    QAction** posMenus[] = {&TopLeftMenu, &BottomLeftMenu, &CenterMenu, &TopRightMenu,
                            &BottomRightMenu};
    for (int i = 0; i < 5; ++i) {
        const VideoPosition pos = kPositions[i].position;
        QAction* action = m_menu->addAction(QLatin1String(kPositions[i].menuCaption), this,
                                            handler([this, pos] { PositionClick(pos); }));
        action->setObjectName(QLatin1String(kPositions[i].menuName));
        action->setCheckable(true);
        *posMenus[i] = action;
    }
    Menu160->setChecked(true);
    CenterMenu->setChecked(true);
}

void TVideoPage::setVideoControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             Btn160, Btn240, Btn320, Btn400, Btn640, VideoVSizeUpDown, VideoHSizeUpDown,
             VideoVSizeEdit, VideoHSizeEdit, BtnTopLeft, BtnBotLeft, BtnCenter, BtnTopRight,
             BtnBotRight})
        w->setEnabled(enabled);
}

void TVideoPage::VideoLoadBtnClick()
{
    m_openDialog.Filter = clipFileFilter();
    // A cancelled dialog leaves the clip there is as it was.
    if (!m_openDialog.Execute())
        return;
    if (m_model.VideoLoaded)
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
    VideoShowPanel->hide();
    VideoShowPanel->show();
    m_model.VideoLoaded = false;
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
    m_videoFloat = new TVideoFloat(VideoShowPanel);
    m_videoFloat->setObjectName(QStringLiteral("VideoFloat"));
    m_videoFloat->setGeometry(0, 0, VideoShowPanel->width(), VideoShowPanel->height());
    m_videoFloat->setBgColor(Qt::black);
    m_videoFloat->show();
    try {
        m_videoFloat->setVideoFile(m.VideoFile, std::move(checked));
        VideoShowPanel->show();
        videoShown(m, VideoShowPanel->size());
        m_videoFloat->setVideoWidth(m.VideoPreviewWidth);
        m_videoFloat->setVideoHeight(m.VideoPreviewHeight);
        m_videoFloat->setVideoLeft(m.VideoPosX);
        m_videoFloat->setVideoTop(m.VideoPosY);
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
    calcVideoPreview(m_model);
}

void TVideoPage::SetSizeMenu()
{
    const TDesignModel& m = m_model;
    if (m_videoFloat) {
        m_videoFloat->setVideoWidth(m.VideoPreviewWidth);
        m_videoFloat->setVideoHeight(m.VideoPreviewHeight);
        m_videoFloat->setVideoLeft(m.VideoPosX);
        m_videoFloat->setVideoTop(m.VideoPosY);
    }
    VideoVSizeEdit->setText(QString::number(m.VSize));
    VideoHSizeEdit->setText(QString::number(m.HSize));
    VideoVSizeUpDown->setPosition(m.VSize);
    VideoHSizeUpDown->setPosition(m.HSize);
    QAction* sizeMenus[] = {Menu160, Menu240, Menu320, Menu400, Menu640};
    QAction* posMenus[] = {TopLeftMenu, BottomLeftMenu, CenterMenu, TopRightMenu, BottomRightMenu};
    for (int i = 0; i < 5; ++i) {
        sizeMenus[i]->setChecked(m.HSize == kSizes[i].width && m.VSize == kSizes[i].height);
        posMenus[i]->setChecked(m.Pos == kPositions[i].position);
    }
}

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
    m_model.VSize = VideoVSizeUpDown->position();
    VideoVSizeEdit->setText(QString::number(m_model.VSize));
    CalcVideoPreview();
    SetSizeMenu();
}

void TVideoPage::VideoHSizeUpDownClick()
{
    m_model.HSize = VideoHSizeUpDown->position();
    VideoHSizeEdit->setText(QString::number(m_model.HSize));
    CalcVideoPreview();
    SetSizeMenu();
}

} // namespace tlm
