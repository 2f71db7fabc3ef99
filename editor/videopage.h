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
    // The preview panel's size, which opening a design weighs.
    QSize showPanelSize() const;
    // The video's size in the preview panel, as last worked out.
    QSize previewSize() const { return m_previewSize; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildPage();
    void setVideoControlsEnabled(bool enabled);
    // Puts the preview at the video's size and place in the panel.
    void placePreview();

    TDesignModel& m_model;
    TFileDialog& m_openDialog;
    QMenu* m_menu;
    TVideoFloat* m_videoFloat = nullptr;
    QSize m_previewSize{0, 0};
    QString m_checkedClipPath;
    TVideoDecoder m_checkedClip;
    TPanel* m_videoShowPanel = nullptr;
    QGroupBox* m_videoSizeGroup = nullptr;
    QPushButton* m_btn160 = nullptr;
    QPushButton* m_btn240 = nullptr;
    QPushButton* m_btn320 = nullptr;
    QPushButton* m_btn400 = nullptr;
    QPushButton* m_btn640 = nullptr;
    QLabel* m_videoVSizeLabel = nullptr;
    TUpDown* m_videoVSizeUpDown = nullptr;
    QLineEdit* m_videoVSizeEdit = nullptr;
    QLabel* m_videoHSizeLabel = nullptr;
    TUpDown* m_videoHSizeUpDown = nullptr;
    QLineEdit* m_videoHSizeEdit = nullptr;
    QGroupBox* m_videoPosGroup = nullptr;
    QPushButton* m_btnTopLeft = nullptr;
    QPushButton* m_btnBotLeft = nullptr;
    QPushButton* m_btnCenter = nullptr;
    QPushButton* m_btnTopRight = nullptr;
    QPushButton* m_btnBotRight = nullptr;
    QPushButton* m_videoLoadBtn = nullptr;
    QAction* m_chooseVideoMenu = nullptr;
    QAction* m_menu160 = nullptr;
    QAction* m_menu240 = nullptr;
    QAction* m_menu320 = nullptr;
    QAction* m_menu400 = nullptr;
    QAction* m_menu640 = nullptr;
    QAction* m_topLeftMenu = nullptr;
    QAction* m_bottomLeftMenu = nullptr;
    QAction* m_centerMenu = nullptr;
    QAction* m_topRightMenu = nullptr;
    QAction* m_bottomRightMenu = nullptr;
};

} // namespace tlm
