#pragma once

#include "design/designmodel.h"
#include "platform/filedialog.h"
#include "platform/video/videodecoder.h"

#include <QWidget>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace tlm {

class TPanel;
class TUpDown;
class TVideoFloat;

// The Video page: the clip, its preview and the size and position it is
// shown at. The "Video" menu carries the same commands.
class TVideoPage : public QWidget {
    Q_OBJECT
public:
    TVideoPage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu,
               QWidget* parent = nullptr);

    void VideoLoadBtnClick();
    void OnVideoEnable();
    // Opening a design's check of its clip: raises TError as opening the
    // preview would, and keeps what it opened for the next OnVideoEnable()
    // of the same file, so that the clip is opened once.
    void checkClip(const QString& path);
    // The same for a clip already opened on `path` by whoever checked it.
    void keepCheckedClip(const QString& path, TVideoDecoder opened);
    void OnVideoDisable();
    void CalcVideoPreview();
    void SetSizeMenu();
    // The size buttons 160x120 .. 640x480 (preset 0 to 4) and their menu items.
    void SizePresetClick(int preset);
    // The position buttons and their menu items.
    void PositionClick(VideoPosition position);
    void VideoVSizeUpDownClick();
    void VideoHSizeUpDownClick();
    // The video preview while a video is enabled, else null.
    TVideoFloat* videoPreview() const { return m_videoFloat; }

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

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildPage();
    void setVideoControlsEnabled(bool enabled);

    TDesignModel& m_model;
    TFileDialog& m_openDialog;
    QMenu* m_menu;
    TVideoFloat* m_videoFloat = nullptr;
    QString m_checkedClipPath;
    TVideoDecoder m_checkedClip;
};

} // namespace tlm
