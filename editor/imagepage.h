#pragma once

#include "design/designmodel.h"
#include "platform/filedialog.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace tlm {

class TImage;
class TPanel;

// The Image page: the logo, its mask and their size, and the "Screensaver
// Type" group.
class TImagePage : public QWidget {
    Q_OBJECT
public:
    TImagePage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu,
               QWidget* parent = nullptr);

    void ImageLoadBtnClick();
    void OnImageLoad();
    // Makes the picture at `path` the logo, at its own size.
    void loadLogo(const QString& path);
    void OnMaskLoad();
    void ImgWidthBarChange();
    void ImgHeightBarChange();
    void BtnSizeResetClick();
    void ImageControlEnter();
    void RadMaskEnabledClick();
    // Brings the logo of a design just read back at the size it names; with
    // `readable` false the logo is known not to load and the page stays empty.
    void restoreLogo(bool readable = true);
    // True while the Logo tab, not the Mask tab, is in front.
    bool logoPageActive() const { return m_logoPageActive; }

    // The "Screensaver Type" radio buttons.
    void ScreensaverTypeClick(ScreensaverType type);
    // The kind whose button is checked; None also when no button is.
    ScreensaverType checkedType() const;
    // Checks the kind's button, which runs its handler as a click would.
    void checkType(ScreensaverType type);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildPage();
    // The previews, bars and mask check box as at start, without running any
    // handler: the model keeps the values the design list reader has just
    // put there.
    void clearLogoPage();

    TDesignModel& m_model;
    TFileDialog& m_openDialog;
    QMenu* m_menu;
    // The Logo tab is in front (else the Mask tab): what "C&hoose ..." loads.
    bool m_logoPageActive = true;
    QTabWidget* m_imageControl = nullptr;
    QWidget* m_logo = nullptr;
    QWidget* m_mask = nullptr;
    TPanel* m_imagePanel = nullptr;
    TImage* m_image = nullptr;
    TPanel* m_maskPanel = nullptr;
    TImage* m_logoMask = nullptr;
    QGroupBox* m_imageSizeGroup = nullptr;
    QScrollBar* m_imgWidthBar = nullptr;
    QScrollBar* m_imgHeightBar = nullptr;
    QPushButton* m_btnSizeReset = nullptr;
    QPushButton* m_imageLoadBtn = nullptr;
    QCheckBox* m_radMaskEnabled = nullptr;
    QAction* m_chooseImageMenuItem = nullptr;
    QGroupBox* m_screensaverTypeGroup = nullptr;
    QRadioButton* m_noneScrBtn = nullptr;
    QRadioButton* m_videoScrBtn = nullptr;
    QRadioButton* m_imageScrBtn = nullptr;
};

} // namespace tlm
