#pragma once

#include "design/designmodel.h"
#include "platform/filedialog.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QPlainTextEdit;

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

    QListWidget* BgListBox = nullptr;

Q_SIGNALS:
    // The list of pictures changed (one was deleted).
    void designChanged();

private:
    void buildPage();

    TDesignModel& m_model;
    TFileDialog& m_openDialog;
    QMenu* m_menu;
};

} // namespace tlm
