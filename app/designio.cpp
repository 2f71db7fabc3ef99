// The design list writer and reader of the main window.
#include "app/configform.h"

#include "app/filepage.h"
#include "design/designlistreader.h"
#include "design/designlistwriter.h"
#include "editor/audiopage.h"
#include "editor/backgroundpage.h"
#include "editor/effectspage.h"
#include "editor/imagepage.h"
#include "editor/tsimplecombobox.h"
#include "editor/videopage.h"

#include <QListWidget>
#include <QRadioButton>

namespace tlm {

void TConfigForm::CreateFileList()
{
    writeDesignList(m_model, m_designList);
}

void TConfigForm::openDesignFile(const QString& path)
{
    // A file that cannot be read leaves the list empty and the design as it was.
    m_designList.clear();
    m_designList.loadFromFile(path);
    if (m_model.VideoLoaded)
        m_videoPage->OnVideoDisable();
    OnInitialize();
}

void TConfigForm::OnInitialize()
{
    TDesignModel& m = m_model;
    readDesignList(m_designList, m);

    m_videoPage->SetSizeMenu();
    m_backgroundPage->BgListBox->clear();
    if (m.BgEnabled) {
        for (int i = 0; i < m.BgImgCount; ++i)
            m_backgroundPage->BgListBox->addItem(m.Bg[size_t(i)].BgFileName);
    }
    m_audioPage->AudioBox->clear();
    if (m.AudioEnabled) {
        for (int j = 0; j < m.AudioNo; ++j)
            m_audioPage->AudioBox->addItem(m.Audio[size_t(j)].AudioFile);
        m_audioPage->AudioBox->setCurrentRow(0);
        m_audioPage->AudioBoxChange();
    }
    // From here on the list holds the normalised design.
    m_filePage->FileTabEnter();

    m_videoPage->OnVideoEnable();
    m_imagePage->restoreLogo();
    if (m.MaskLoaded)
        m_imagePage->OnMaskLoad();
    switch (m.Effect) {
    case LogoEffect::None:
        m_effectsPage->NoEffectBtnClick();
        break;
    case LogoEffect::Floating:
        m_effectsPage->FloatingLogoBtnClick();
        break;
    case LogoEffect::Circle:
        m_effectsPage->CircleLogoBtnClick();
        break;
    }
    if (m.BgEnabled) {
        m_backgroundPage->BgEnable();
        m.BgCurrent = 0;
        m_backgroundPage->BgListBox->setCurrentRow(0);
        m_backgroundPage->BgListBoxClick();
    } else {
        m_backgroundPage->BgDisable();
    }

    // Each button's handler sets the flags the next test reads, so a design
    // with more than one flag set ends on the last one.
    if (m.NoneScr)
        m_imagePage->NoneScrBtn->setChecked(true);
    if (m.ImageScr)
        m_imagePage->ImageScrBtn->setChecked(true);
    if (m.VideoScr)
        m_imagePage->VideoScrBtn->setChecked(true);
}

} // namespace tlm
