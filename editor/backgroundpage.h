#pragma once

#include "design/designmodel.h"
#include "platform/filedialog.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tlm {

class TImage;
class TPanel;

// The BackGround page: the list of background pictures and their settings.
class TBackgroundPage : public QWidget {
    Q_OBJECT
public:
    TBackgroundPage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu,
                    QWidget* parent = nullptr);

    void BtnSelectBgImgClick();
    // Adds the pictures in the order given, up to the design's limit (a box
    // says how many were left out); each that does not load is said and
    // skipped.
    void addPictures(const QStringList& paths);
    // "Add folder…": the folder's pictures in name order, as many as fit.
    void addFolderClick();
    // Loads picture BgCurrent into the preview; false (after its message)
    // when the file is not a usable BMP.
    bool OnBgFileLoad();
    void BgListBoxClick();
    void SetBgControls();
    void SetTiledControls();
    void TransitionBoxChange();
    void ScaleBoxChange();
    void BgSpeedBarChange();
    void BgTransTimeBarChange();
    void PosXBgBarChange();
    void PosYBgBarChange();
    void ChkTiledClick();
    void BtnDeleteImgClick();
    void BgEnable();
    void BgDisable();
    // BgDisable for a design without pictures: the edit field, the transition
    // box, the bars, their labels and the tiling controls as at start.
    void showNoPictures();
    // True while the tiling controls are being set from code.
    bool tiledUpdating() const { return m_tiledUpdating; }
    TPanel* BgPanel = nullptr;
    TImage* BgImage = nullptr;
    QComboBox* TransitionBox = nullptr;
    // "As placed", "Fit" or "Fill": the index is the picture's BgScale.
    QComboBox* ScaleBox = nullptr;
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

    QListWidget* BgListBox = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

Q_SIGNALS:
    // The list of pictures changed (one was added or deleted).
    void designChanged();

private:
    void buildPage();
    bool addPicture(const QString& path);
    // Shows a fitted or filled picture scaled into the preview as the
    // screensaver scales it on a screen; an as-placed one is left at its
    // half size and offset.
    void placeScaledPreview();

    TDesignModel& m_model;
    TFileDialog& m_openDialog;
    QMenu* m_menu;
    // Set while the tiling controls are set from code, so that their
    // handlers store nothing.
    bool m_tiledUpdating = false;
    // The current picture's own size, as loaded into the preview.
    QSize m_naturalSize;
};

} // namespace tlm
