#pragma once

#include "design/designmodel.h"
#include "design/designopening.h"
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
    // Loads the current picture into the preview; false (after its message)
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
    // The design's place of the picture the controls edit.
    int currentIndex() const { return m_bgCurrent; }
    // The position and time values the bars show, which opening a design
    // weighs.
    void readControls(OpeningControls& controls) const;
    // An opened design's pictures, none selected.
    void showPictures(const QStringList& files);
    // Selects picture `row` of the list and shows it, as a click on it does.
    void selectPicture(int row);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

Q_SIGNALS:
    // The list of pictures changed (one was added or deleted).
    void designChanged();

private:
    void buildPage();
    bool addPicture(const QString& path);
    BgPicture& currentPicture();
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
    // The picture the controls edit; always read through currentPicture(),
    // which keeps it to a place of the design.
    int m_bgCurrent = 0;
    // The current picture's own size, as loaded into the preview.
    QSize m_naturalSize;
    TPanel* m_bgPanel = nullptr;
    TImage* m_bgImage = nullptr;
    QComboBox* m_transitionBox = nullptr;
    // "As placed", "Fit" or "Fill": the index is the picture's BgScale.
    QComboBox* m_scaleBox = nullptr;
    // m_bgListBox is the list of a simple combo box; this is its edit field.
    QLineEdit* m_bgListEdit = nullptr;
    QScrollBar* m_bgSpeedBar = nullptr;
    QScrollBar* m_bgTransTimeBar = nullptr;
    QScrollBar* m_posXBgBar = nullptr;
    QScrollBar* m_posYBgBar = nullptr;
    QLabel* m_bgSpeedValue = nullptr;
    QLabel* m_bgTransTimeValue = nullptr;
    QLabel* m_posXBgValue = nullptr;
    QLabel* m_posYBgValue = nullptr;
    QPushButton* m_btnSelectBgImg = nullptr;
    QPushButton* m_btnDeleteImg = nullptr;
    QCheckBox* m_chkTiled = nullptr;
    QRadioButton* m_radStraight = nullptr;
    QRadioButton* m_radMoved = nullptr;
    QRadioButton* m_radH = nullptr;
    QRadioButton* m_radV = nullptr;
    QAction* m_newImageMenuItem = nullptr;
    QAction* m_deleteSelectionMenuItem = nullptr;
    QListWidget* m_bgListBox = nullptr;
};

} // namespace tlm
