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
const QString kBmpFilter = QStringLiteral("Bmp Image *.bmp|*.bmp");

const QString kChooseImage = QStringLiteral("C&hoose an Image");
const QString kChooseMask = QStringLiteral("C&hoose a Mask");
// The logo and mask previews' size before any picture.
constexpr int kStartWidth = 81;
constexpr int kStartHeight = 65;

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
    for (TImage* image : {Image, LogoMask}) {
        image->setAutoSize(false);
        image->setStretch(false);
        image->setPicture(QImage());
        image->setGeometry(centredEdge(ImagePanel->width(), kStartWidth),
                           centredEdge(ImagePanel->height(), kStartHeight), kStartWidth,
                           kStartHeight);
    }
    for (QScrollBar* bar : {ImgWidthBar, ImgHeightBar}) {
        const QSignalBlocker quiet(bar);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setEnabled(false);
    }
    BtnSizeReset->setEnabled(false);
    {
        const QSignalBlocker quiet(RadMaskEnabled);
        RadMaskEnabled->setChecked(false);
        RadMaskEnabled->setEnabled(false);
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
    ImageControl = new QTabWidget(this);
    ImageControl->setObjectName(QStringLiteral("ImageControl"));
    ImageControl->setToolTip(QStringLiteral("Logo/Mask Preview"));
    QFont bold = ImageControl->font();
    bold.setBold(true);
    ImageControl->setFont(bold);
    // Without the frame around its pages the sub-tabs give the panels their
    // full 361 pixels; inside a framed page they would lose 4 on the right.
    ImageControl->setDocumentMode(true);
    ImageControl->setGeometry(0, 0, 361, 244);
    Logo = new QWidget;
    Logo->setObjectName(QStringLiteral("Logo"));
    Mask = new QWidget;
    Mask->setObjectName(QStringLiteral("Mask"));
    ImageControl->addTab(Logo, QStringLiteral("Logo"));
    ImageControl->addTab(Mask, QStringLiteral("Mask"));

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
    ImagePanel = makePanel(Logo, "ImagePanel", "No Logo Selected.....");
    Image = makeImage(ImagePanel, "Image");
    MaskPanel = makePanel(Mask, "MaskPanel", "No Mask Selected.....");
    LogoMask = makeImage(MaskPanel, "LogoMask");
    connect(ImageControl, &QTabWidget::currentChanged, this,
            handler([this] { ImageControlEnter(); }));

    ImageSizeGroup = new QGroupBox(QStringLiteral("ImageSize"), this);
    ImageSizeGroup->setObjectName(QStringLiteral("ImageSizeGroup"));
    ImageSizeGroup->setGeometry(8, 246, 229, 54);
    caption(ImageSizeGroup, "Width", 19);
    caption(ImageSizeGroup, "Height", 35);
    ImgWidthBar = sizeBar(ImageSizeGroup, "ImgWidthBar", "Image Width", 19);
    ImgHeightBar = sizeBar(ImageSizeGroup, "ImgHeightBar", "Image Height", 35);
    onScrollChange(ImgWidthBar, this, [this] { ImgWidthBarChange(); });
    onScrollChange(ImgHeightBar, this, [this] { ImgHeightBarChange(); });
    BtnSizeReset = new QPushButton(QStringLiteral("&Reset"), ImageSizeGroup);
    BtnSizeReset->setObjectName(QStringLiteral("BtnSizeReset"));
    BtnSizeReset->setToolTip(QStringLiteral("Reset to initial size"));
    BtnSizeReset->setGeometry(174, 21, 49, 25);
    BtnSizeReset->setEnabled(false);
    onButtonClick(BtnSizeReset, this, [this] { BtnSizeResetClick(); });

    ImageLoadBtn = new QPushButton(kChooseImage, this);
    ImageLoadBtn->setObjectName(QStringLiteral("ImageLoadBtn"));
    ImageLoadBtn->setToolTip(QStringLiteral("Load an Image or Mask"));
    ImageLoadBtn->setGeometry(244, 250, 109, 25);
    onButtonClick(ImageLoadBtn, this, [this] { ImageLoadBtnClick(); });

    RadMaskEnabled = new QCheckBox(QStringLiteral("Mask"), this);
    RadMaskEnabled->setObjectName(QStringLiteral("RadMaskEnabled"));
    RadMaskEnabled->setToolTip(QStringLiteral("Enable the mask"));
    RadMaskEnabled->setGeometry(250, 278, 97, 17);
    RadMaskEnabled->setEnabled(false);
    onCheckClick(RadMaskEnabled, this, [this] { RadMaskEnabledClick(); });

    ChooseImageMenuItem = m_menu->addAction(QStringLiteral("C&hoose Image"), this,
                                            handler([this] { ImageLoadBtnClick(); }));
    ChooseImageMenuItem->setObjectName(QStringLiteral("ChooseImageMenuItem"));

    ScreensaverTypeGroup = new QGroupBox(QStringLiteral("Screensaver Type"), this);
    ScreensaverTypeGroup->setObjectName(QStringLiteral("ScreensaverTypeGroup"));
    ScreensaverTypeGroup->setGeometry(8, 302, 345, 49);
    NoneScrBtn = new QRadioButton(QStringLiteral("None"), ScreensaverTypeGroup);
    NoneScrBtn->setObjectName(QStringLiteral("NoneScrBtn"));
    NoneScrBtn->setToolTip(QStringLiteral("Only Background visible"));
    NoneScrBtn->setGeometry(16, 21, 90, 20);
    NoneScrBtn->setChecked(true);
    VideoScrBtn = new QRadioButton(QStringLiteral("Video"), ScreensaverTypeGroup);
    VideoScrBtn->setObjectName(QStringLiteral("VideoScrBtn"));
    VideoScrBtn->setToolTip(QStringLiteral("Video and background visible"));
    VideoScrBtn->setGeometry(124, 21, 90, 20);
    ImageScrBtn = new QRadioButton(QStringLiteral("Image"), ScreensaverTypeGroup);
    ImageScrBtn->setObjectName(QStringLiteral("ImageScrBtn"));
    ImageScrBtn->setToolTip(QStringLiteral("Logo and background visible"));
    ImageScrBtn->setGeometry(232, 21, 90, 20);
    onRadioClick(NoneScrBtn, this, [this] { ScreensaverTypeClick(ScreensaverType::None); });
    onRadioClick(VideoScrBtn, this, [this] { ScreensaverTypeClick(ScreensaverType::Video); });
    onRadioClick(ImageScrBtn, this, [this] { ScreensaverTypeClick(ScreensaverType::Image); });
}

void TImagePage::ImageLoadBtnClick()
{
    m_openDialog.Filter = pictureFileFilter() + QLatin1Char('|') + kBmpFilter;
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
    m.ImageWidth = Image->width();
    m.ImageHeight = Image->height();
    // Lowering a maximum below the position clamps it and runs the bar's
    // handler; the reset below puts the natural size back.
    ImgWidthBar->setMaximum(3 * m.ImageWidth);
    ImgHeightBar->setMaximum(3 * m.ImageHeight);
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
        ImageControl->setCurrentWidget(Logo);
        loadLogo(logo);
    });
}

void TImagePage::OnImageLoad()
{
    TDesignModel& m = m_model;
    try {
        Image->loadFromFile(m.ImageFile);
        Image->show();
        Image->setAutoSize(true);
        Image->move(centredEdge(ImagePanel->width(), m.ImageWidth),
                    centredEdge(ImagePanel->height(), m.ImageHeight));
        Image->setStretch(true);
        Image->setAutoSize(false);
        ImgWidthBar->setValue(m.ImageWidth);
        ImgHeightBar->setValue(m.ImageHeight);
        ImgWidthBar->setEnabled(true);
        ImgHeightBar->setEnabled(true);
        BtnSizeReset->setEnabled(true);
    } catch (const TError& e) {
        errorBox(QStringLiteral("ImageFile is missing or of the wrong type"), e.message());
    }
}

void TImagePage::BtnSizeResetClick()
{
    TDesignModel& m = m_model;
    Image->setAutoSize(true);
    Image->setAutoSize(false);
    m.ImageWidth = Image->width();
    ImgWidthBar->setValue(m.ImageWidth);
    m.ImageHeight = Image->height();
    ImgHeightBar->setValue(m.ImageHeight);
    LogoMask->resize(m.ImageWidth, m.ImageHeight);
    const QPoint corner(centredEdge(ImagePanel->width(), m.ImageWidth),
                        centredEdge(ImagePanel->height(), m.ImageHeight));
    Image->move(corner);
    LogoMask->move(corner);
}

void TImagePage::ImgWidthBarChange()
{
    TDesignModel& m = m_model;
    m.ImageWidth = ImgWidthBar->value();
    const int left = centredEdge(ImagePanel->width(), m.ImageWidth);
    Image->setGeometry(left, Image->y(), m.ImageWidth, Image->height());
    LogoMask->setGeometry(left, LogoMask->y(), m.ImageWidth, LogoMask->height());
}

void TImagePage::ImgHeightBarChange()
{
    TDesignModel& m = m_model;
    m.ImageHeight = ImgHeightBar->value();
    const int top = centredEdge(ImagePanel->height(), m.ImageHeight);
    Image->setGeometry(Image->x(), top, Image->width(), m.ImageHeight);
    LogoMask->setGeometry(LogoMask->x(), top, LogoMask->width(), m.ImageHeight);
}

void TImagePage::OnMaskLoad()
{
    TDesignModel& m = m_model;
    try {
        LogoMask->loadFromFile(m.MaskFile);
        LogoMask->show();
        LogoMask->setAutoSize(true);
        LogoMask->move(centredEdge(ImagePanel->width(), m.ImageWidth),
                       centredEdge(ImagePanel->height(), m.ImageHeight));
        LogoMask->setStretch(true);
        LogoMask->setAutoSize(false);
        LogoMask->resize(m.ImageWidth, m.ImageHeight);
        RadMaskEnabled->setEnabled(true);
        RadMaskEnabled->setChecked(m.MaskLoaded);
    } catch (const TError& e) {
        errorBox(QLatin1String(kMaskFailedTitle), e.message());
        m.MaskLoaded = false;
        // MaskFile now names a file that cannot be loaded: the check box must
        // neither show the mask as enabled nor allow enabling it.
        RadMaskEnabled->setChecked(false);
        RadMaskEnabled->setEnabled(false);
    }
}

void TImagePage::ImageControlEnter()
{
    const bool logo = ImageControl->currentWidget() == Logo;
    const QString text = logo ? kChooseImage : kChooseMask;
    ImageLoadBtn->setText(text);
    ChooseImageMenuItem->setText(text);
    m_logoPageActive = logo;
}

void TImagePage::RadMaskEnabledClick()
{
    m_model.MaskLoaded = RadMaskEnabled->isChecked();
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
        Image->loadFromFile(m.ImageFile);
        Image->setAutoSize(true);
    } catch (const TError& e) {
        errorBox(QLatin1String(kOpenedLogoFailedTitle), e.message());
        return;
    }
    ImgWidthBar->setMaximum(3 * Image->width());
    ImgWidthBar->setEnabled(true);
    ImgHeightBar->setMaximum(3 * Image->height());
    ImgHeightBar->setEnabled(true);
    Image->setStretch(true);
    Image->setAutoSize(false);
    m.ImageWidth = w;
    m.ImageHeight = h;
    Image->resize(m.ImageWidth, Image->height());
    ImgWidthBar->setValue(m.ImageWidth);
    Image->resize(Image->width(), m.ImageHeight);
    ImgHeightBar->setValue(m.ImageHeight);
    BtnSizeReset->setEnabled(true);
    Image->move(centredEdge(ImagePanel->width(), m.ImageWidth),
                centredEdge(ImagePanel->height(), m.ImageHeight));
    m.LogoLoaded = true;
}

void TImagePage::ScreensaverTypeClick(ScreensaverType type)
{
    m_model.setScreensaverType(type);
}

} // namespace tlm
