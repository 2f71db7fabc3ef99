// The Video page and the "Screensaver Type" radio buttons' handlers.
#include "app/configform.h"

namespace tlm {

void TConfigForm::buildVideoPage() {}

void TConfigForm::SetSizeMenu() {}

void TConfigForm::OnVideoEnable() {}

void TConfigForm::OnVideoDisable()
{
    m_model.VideoFile.clear();
    m_model.VideoLoaded = false;
}

void TConfigForm::NoneScrBtnClick()
{
    m_model.NoneScr = true;
    m_model.VideoScr = false;
    m_model.ImageScr = false;
}

void TConfigForm::VideoScrBtnClick()
{
    m_model.NoneScr = false;
    m_model.VideoScr = true;
    m_model.ImageScr = false;
}

void TConfigForm::ImageScrBtnClick()
{
    m_model.NoneScr = false;
    m_model.VideoScr = false;
    m_model.ImageScr = true;
}

} // namespace tlm
