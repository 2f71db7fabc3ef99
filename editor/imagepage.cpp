// The Image page: logo, mask and the "Screensaver Type" group.
#include "app/configform.h"

#include "platform/controls.h"

#include <QGroupBox>
#include <QRadioButton>

namespace tlm {

void TConfigForm::buildImagePage()
{
    ScreensaverTypeGroup = new QGroupBox(QStringLiteral("Screensaver Type"), ImageTab);
    ScreensaverTypeGroup->setObjectName(QStringLiteral("ScreensaverTypeGroup"));
    ScreensaverTypeGroup->setGeometry(8, 300, 341, 65);
    NoneScrBtn = new QRadioButton(QStringLiteral("None"), ScreensaverTypeGroup);
    NoneScrBtn->setObjectName(QStringLiteral("NoneScrBtn"));
    NoneScrBtn->setToolTip(QStringLiteral("Only Background visible"));
    NoneScrBtn->setGeometry(16, 24, 90, 20);
    NoneScrBtn->setChecked(true);
    VideoScrBtn = new QRadioButton(QStringLiteral("Video"), ScreensaverTypeGroup);
    VideoScrBtn->setObjectName(QStringLiteral("VideoScrBtn"));
    VideoScrBtn->setToolTip(QStringLiteral("Video and background visible"));
    VideoScrBtn->setGeometry(124, 24, 90, 20);
    ImageScrBtn = new QRadioButton(QStringLiteral("Image"), ScreensaverTypeGroup);
    ImageScrBtn->setObjectName(QStringLiteral("ImageScrBtn"));
    ImageScrBtn->setToolTip(QStringLiteral("Logo and background visible"));
    ImageScrBtn->setGeometry(232, 24, 90, 20);
    onRadioClick(NoneScrBtn, this, [this] { NoneScrBtnClick(); });
    onRadioClick(VideoScrBtn, this, [this] { VideoScrBtnClick(); });
    onRadioClick(ImageScrBtn, this, [this] { ImageScrBtnClick(); });
}

void TConfigForm::OnMaskLoad() {}

void TConfigForm::restoreLogo()
{
    if (!m_model.ImageFile.isEmpty())
        m_model.LogoLoaded = true;
}

} // namespace tlm
