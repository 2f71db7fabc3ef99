// The Image page: logo, mask and the "Screensaver Type" group.
#include "editor/imagepage.h"

#include "design/designopening.h"
#include "design/picturefile.h"
#include "editor/droppedfiles.h"
#include "editor/pagelayout.h"
#include "editor/timage.h"
#include "editor/tpanel.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>

namespace tlm {

namespace {
const QString kChooseImage = QStringLiteral("C&hoose an Image");
const QString kChooseMask = QStringLiteral("C&hoose a Mask");
// The logo and mask previews' size before any picture.
constexpr int kStartWidth = 81;
constexpr int kStartHeight = 65;

// A size bar starts disabled at 0 because there is no picture to size yet. Loading a logo enables
// it and sets its maximum to three times the logo's natural size.
QScrollBar* sizeBar(QWidget* parent, const char* name, const char* hint, int y)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setToolTip(QLatin1String(hint));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setEnabled(false);
    bar->setGeometry(56, y, 113, 15);
    return bar;
}

} // namespace

void TImagePage::clearLogoPage()
{
    for (TImage* image : {m_image, m_logoMask}) {
        image->setAutoSize(false);
        image->setStretch(false);
        image->setPicture(QImage());
        image->setGeometry(centredEdge(m_imagePanel->width(), kStartWidth),
                           centredEdge(m_imagePanel->height(), kStartHeight), kStartWidth,
                           kStartHeight);
    }
    for (QScrollBar* bar : {m_imgWidthBar, m_imgHeightBar}) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setEnabled(false);
    }
    m_btnSizeReset->setEnabled(false);
    {
        const QSignalBlocker quiet(m_radMaskEnabled);
        m_radMaskEnabled->setChecked(false);
        m_radMaskEnabled->setEnabled(false);
    }
    // LogoLoaded stays: it tells whether a logo was chosen or restored since
    // the program started, not whether this design has one.
}

namespace {

QLabel* caption(QWidget* parent, const char* text, int y)
{
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setGeometry(10, y, 44, 15);
    return label;
}
} // namespace

TImagePage::TImagePage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_openDialog(openDialog)
    , m_menu(menu)
{
    setObjectName(QStringLiteral("ImageTab"));
    setAcceptDrops(true);
    buildPage();
}

void TImagePage::buildPage()
{
    m_imageControl = new QTabWidget(this);
    m_imageControl->setObjectName(QStringLiteral("ImageControl"));
    m_imageControl->setToolTip(QStringLiteral("Logo/Mask Preview"));
    QFont bold = m_imageControl->font();
    bold.setBold(true);
    m_imageControl->setFont(bold);
    // Without the frame around its pages the sub-tabs give the panels their
    // full 361 pixels; inside a framed page they would lose 4 on the right.
    m_imageControl->setDocumentMode(true);
    m_imageControl->setGeometry(0, 0, 361, 244);
    m_logo = new QWidget;
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_mask = new QWidget;
    m_mask->setObjectName(QStringLiteral("Mask"));
    m_imageControl->addTab(m_logo, QStringLiteral("Logo"));
    m_imageControl->addTab(m_mask, QStringLiteral("Mask"));

    auto makePanel = [](QWidget* page, const char* name, const char* text) {
        auto* panel = new TPanel(QLatin1String(text), page);
        panel->setObjectName(QLatin1String(name));
        QFont plain = panel->font();
        plain.setBold(false);
        panel->setFont(plain);
        panel->setGeometry(0, 0, 361, 217);
        return panel;
    };
    auto makeImage = [](TPanel* panel, const char* name) {
        auto* image = new TImage(panel);
        image->setObjectName(QLatin1String(name));
        image->setGeometry(centredEdge(361, kStartWidth), centredEdge(217, kStartHeight),
                           kStartWidth, kStartHeight);
        return image;
    };
    m_imagePanel = makePanel(m_logo, "ImagePanel", "No Logo Selected.....");
    m_image = makeImage(m_imagePanel, "Image");
    m_maskPanel = makePanel(m_mask, "MaskPanel", "No Mask Selected.....");
    m_logoMask = makeImage(m_maskPanel, "LogoMask");
    connect(m_imageControl, &QTabWidget::currentChanged, this,
            handler([this] { ImageControlEnter(); }));

    m_imageSizeGroup = new QGroupBox(QStringLiteral("ImageSize"), this);
    m_imageSizeGroup->setObjectName(QStringLiteral("ImageSizeGroup"));
    m_imageSizeGroup->setGeometry(8, 246, 229, 54);
    caption(m_imageSizeGroup, "Width", 19);
    caption(m_imageSizeGroup, "Height", 35);
    m_imgWidthBar = sizeBar(m_imageSizeGroup, "ImgWidthBar", "Image Width", 19);
    m_imgHeightBar = sizeBar(m_imageSizeGroup, "ImgHeightBar", "Image Height", 35);
    onScrollChange(m_imgWidthBar, this, [this] { ImgWidthBarChange(); });
    onScrollChange(m_imgHeightBar, this, [this] { ImgHeightBarChange(); });
    m_btnSizeReset = new QPushButton(QStringLiteral("&Reset"), m_imageSizeGroup);
    m_btnSizeReset->setObjectName(QStringLiteral("BtnSizeReset"));
    m_btnSizeReset->setToolTip(QStringLiteral("Reset to initial size"));
    m_btnSizeReset->setGeometry(174, 21, 49, 25);
    m_btnSizeReset->setEnabled(false);
    onButtonClick(m_btnSizeReset, this, [this] { BtnSizeResetClick(); });

    m_imageLoadBtn = new QPushButton(kChooseImage, this);
    m_imageLoadBtn->setObjectName(QStringLiteral("ImageLoadBtn"));
    m_imageLoadBtn->setToolTip(QStringLiteral("Load an Image or Mask"));
    m_imageLoadBtn->setGeometry(244, 250, 109, 25);
    onButtonClick(m_imageLoadBtn, this, [this] { ImageLoadBtnClick(); });

    m_radMaskEnabled = new QCheckBox(QStringLiteral("Mask"), this);
    m_radMaskEnabled->setObjectName(QStringLiteral("RadMaskEnabled"));
    m_radMaskEnabled->setToolTip(QStringLiteral("Enable the mask"));
    m_radMaskEnabled->setGeometry(250, 278, 97, 17);
    m_radMaskEnabled->setEnabled(false);
    onCheckClick(m_radMaskEnabled, this, [this] { RadMaskEnabledClick(); });

    m_chooseImageMenuItem = m_menu->addAction(QStringLiteral("C&hoose Image"), this,
                                              handler([this] { ImageLoadBtnClick(); }));
    m_chooseImageMenuItem->setObjectName(QStringLiteral("ChooseImageMenuItem"));

    m_screensaverTypeGroup = new QGroupBox(QStringLiteral("Screensaver Type"), this);
    m_screensaverTypeGroup->setObjectName(QStringLiteral("ScreensaverTypeGroup"));
    m_screensaverTypeGroup->setGeometry(8, 302, 345, 49);
    m_noneScrBtn = new QRadioButton(QStringLiteral("None"), m_screensaverTypeGroup);
    m_noneScrBtn->setObjectName(QStringLiteral("NoneScrBtn"));
    m_noneScrBtn->setToolTip(QStringLiteral("Only Background visible"));
    m_noneScrBtn->setGeometry(16, 21, 90, 20);
    m_noneScrBtn->setChecked(true);
    m_videoScrBtn = new QRadioButton(QStringLiteral("Video"), m_screensaverTypeGroup);
    m_videoScrBtn->setObjectName(QStringLiteral("VideoScrBtn"));
    m_videoScrBtn->setToolTip(QStringLiteral("Video and background visible"));
    m_videoScrBtn->setGeometry(124, 21, 90, 20);
    m_imageScrBtn = new QRadioButton(QStringLiteral("Image"), m_screensaverTypeGroup);
    m_imageScrBtn->setObjectName(QStringLiteral("ImageScrBtn"));
    m_imageScrBtn->setToolTip(QStringLiteral("Logo and background visible"));
    m_imageScrBtn->setGeometry(232, 21, 90, 20);
    onRadioClick(m_noneScrBtn, this, [this] { ScreensaverTypeClick(ScreensaverType::None); });
    onRadioClick(m_videoScrBtn, this, [this] { ScreensaverTypeClick(ScreensaverType::Video); });
    onRadioClick(m_imageScrBtn, this, [this] { ScreensaverTypeClick(ScreensaverType::Image); });
}

void TImagePage::ImageLoadBtnClick()
{
    m_openDialog.Filter = pictureOpenFilter();
    if (!m_openDialog.Execute())
        return;
    TDesignModel& m = m_model;
    if (m_logoPageActive) {
        loadLogo(m_openDialog.FileName);
        return;
    }
    if (m.LogoLoaded) {
        m.MaskFile = m_openDialog.FileName;
        m.MaskLoaded = true;
        OnMaskLoad();
    } else {
        errorBox(QStringLiteral("First load the Logo !!"));
        m.MaskLoaded = false;
    }
}

void TImagePage::loadLogo(const QString& path)
{
    TDesignModel& m = m_model;
    m.ImageFile = path;
    OnImageLoad();
    m.ImageWidth = m_image->width();
    m.ImageHeight = m_image->height();
    // Lowering a maximum below the position clamps it and runs the bar's
    // handler; the reset below puts the natural size back.
    m_imgWidthBar->setMaximum(3 * m.ImageWidth);
    m_imgHeightBar->setMaximum(3 * m.ImageHeight);
    m.LogoLoaded = true;
    BtnSizeResetClick();
}

void TImagePage::dragEnterEvent(QDragEnterEvent* event)
{
    acceptFileDrag(event);
}

void TImagePage::dropEvent(QDropEvent* event)
{
    // One logo: the first picture dropped, on either tab of the page.
    const QStringList files = takeDroppedFiles(event);
    if (files.isEmpty())
        return;
    const QString logo = files.first();
    runHandler([this, logo] {
        m_imageControl->setCurrentWidget(m_logo);
        loadLogo(logo);
    });
}

void TImagePage::OnImageLoad()
{
    TDesignModel& m = m_model;
    try {
        m_image->loadFromFile(m.ImageFile);
        m_image->show();
        m_image->setAutoSize(true);
        m_image->move(centredEdge(m_imagePanel->width(), m.ImageWidth),
                      centredEdge(m_imagePanel->height(), m.ImageHeight));
        m_image->setStretch(true);
        m_image->setAutoSize(false);
        m_imgWidthBar->setValue(m.ImageWidth);
        m_imgHeightBar->setValue(m.ImageHeight);
        m_imgWidthBar->setEnabled(true);
        m_imgHeightBar->setEnabled(true);
        m_btnSizeReset->setEnabled(true);
    } catch (const TError& e) {
        errorBox(QStringLiteral("ImageFile is missing or of the wrong type"), e.message());
    }
}

void TImagePage::BtnSizeResetClick()
{
    TDesignModel& m = m_model;
    m_image->setAutoSize(true);
    m_image->setAutoSize(false);
    m.ImageWidth = m_image->width();
    m_imgWidthBar->setValue(m.ImageWidth);
    m.ImageHeight = m_image->height();
    m_imgHeightBar->setValue(m.ImageHeight);
    m_logoMask->resize(m.ImageWidth, m.ImageHeight);
    const QPoint corner(centredEdge(m_imagePanel->width(), m.ImageWidth),
                        centredEdge(m_imagePanel->height(), m.ImageHeight));
    m_image->move(corner);
    m_logoMask->move(corner);
}

void TImagePage::ImgWidthBarChange()
{
    TDesignModel& m = m_model;
    m.ImageWidth = m_imgWidthBar->value();
    const int left = centredEdge(m_imagePanel->width(), m.ImageWidth);
    m_image->setGeometry(left, m_image->y(), m.ImageWidth, m_image->height());
    m_logoMask->setGeometry(left, m_logoMask->y(), m.ImageWidth, m_logoMask->height());
}

void TImagePage::ImgHeightBarChange()
{
    TDesignModel& m = m_model;
    m.ImageHeight = m_imgHeightBar->value();
    const int top = centredEdge(m_imagePanel->height(), m.ImageHeight);
    m_image->setGeometry(m_image->x(), top, m_image->width(), m.ImageHeight);
    m_logoMask->setGeometry(m_logoMask->x(), top, m_logoMask->width(), m.ImageHeight);
}

void TImagePage::OnMaskLoad()
{
    TDesignModel& m = m_model;
    try {
        // The mask is shown only once read: whether it is in sight is the
        // page's to say.
        if (isVisible())
            m_logoMask->loadFromFile(m.MaskFile);
        else
            m_logoMask->loadFromFileWhenDrawn(m.MaskFile);
        m_logoMask->show();
        m_logoMask->setAutoSize(true);
        m_logoMask->move(centredEdge(m_imagePanel->width(), m.ImageWidth),
                         centredEdge(m_imagePanel->height(), m.ImageHeight));
        m_logoMask->setStretch(true);
        m_logoMask->setAutoSize(false);
        m_logoMask->resize(m.ImageWidth, m.ImageHeight);
        m_radMaskEnabled->setEnabled(true);
        m_radMaskEnabled->setChecked(m.MaskLoaded);
    } catch (const TError& e) {
        errorBox(QLatin1String(kMaskFailedTitle), e.message());
        m.MaskLoaded = false;
        // MaskFile now names a file that cannot be loaded: the check box must
        // neither show the mask as enabled nor allow enabling it.
        m_radMaskEnabled->setChecked(false);
        m_radMaskEnabled->setEnabled(false);
    }
}

void TImagePage::ImageControlEnter()
{
    const bool logo = m_imageControl->currentWidget() == m_logo;
    const QString text = logo ? kChooseImage : kChooseMask;
    m_imageLoadBtn->setText(text);
    m_chooseImageMenuItem->setText(text);
    m_logoPageActive = logo;
}

void TImagePage::RadMaskEnabledClick()
{
    m_model.MaskLoaded = m_radMaskEnabled->isChecked();
}

void TImagePage::restoreLogo(bool readable)
{
    TDesignModel& m = m_model;
    // A design opened over another starts from an empty page, so that no logo,
    // mask or size of the previous design shows beside the values just read,
    // and no bar or "&Reset" edits a logo the design does not have.
    clearLogoPage();
    if (m.ImageFile.isEmpty() || !readable)
        return;
    const int w = m.ImageWidth;
    const int h = m.ImageHeight;
    try {
        m_image->loadFromFileWhenDrawn(m.ImageFile);
        m_image->setAutoSize(true);
    } catch (const TError& e) {
        errorBox(QLatin1String(kOpenedLogoFailedTitle), e.message());
        return;
    }
    m_imgWidthBar->setMaximum(3 * m_image->width());
    m_imgWidthBar->setEnabled(true);
    m_imgHeightBar->setMaximum(3 * m_image->height());
    m_imgHeightBar->setEnabled(true);
    m_image->setStretch(true);
    m_image->setAutoSize(false);
    m.ImageWidth = w;
    m.ImageHeight = h;
    m_image->resize(m.ImageWidth, m_image->height());
    m_imgWidthBar->setValue(m.ImageWidth);
    m_image->resize(m_image->width(), m.ImageHeight);
    m_imgHeightBar->setValue(m.ImageHeight);
    m_btnSizeReset->setEnabled(true);
    m_image->move(centredEdge(m_imagePanel->width(), m.ImageWidth),
                  centredEdge(m_imagePanel->height(), m.ImageHeight));
    m.LogoLoaded = true;
}

void TImagePage::ScreensaverTypeClick(ScreensaverType type)
{
    m_model.setScreensaverType(type);
}

ScreensaverType TImagePage::checkedType() const
{
    return m_imageScrBtn->isChecked()   ? ScreensaverType::Image
           : m_videoScrBtn->isChecked() ? ScreensaverType::Video
                                        : ScreensaverType::None;
}

void TImagePage::checkType(ScreensaverType type)
{
    QRadioButton* button = type == ScreensaverType::Image   ? m_imageScrBtn
                           : type == ScreensaverType::Video ? m_videoScrBtn
                                                            : m_noneScrBtn;
    button->setChecked(true);
}

} // namespace tlm
