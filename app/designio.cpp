// The design list writer and reader of the main window.
#include "app/configform.h"

#include "design/designlistreader.h"
#include "design/designlistwriter.h"
#include "editor/tsimplecombobox.h"

#include <QListWidget>
#include <QRadioButton>

namespace tlm {

void TConfigForm::CreateFileList()
{
    writeDesignList(m_model, m_designList);
}

void TConfigForm::OnInitialize()
{
    TDesignModel& m = m_model;
    readDesignList(m_designList, m);

    SetSizeMenu();
    BgListBox->clear();
    if (m.BgEnabled) {
        for (int i = 0; i < m.BgImgCount; ++i)
            BgListBox->addItem(m.Bg[size_t(i)].BgFileName);
    }
    AudioBox->clear();
    if (m.AudioEnabled) {
        for (int j = 0; j < m.AudioNo; ++j)
            AudioBox->addItem(m.Audio[size_t(j)].AudioFile);
        AudioBox->setCurrentRow(0);
        AudioBoxChange();
    }
    // From here on the list holds the normalised design.
    FileTabEnter();

    OnVideoEnable();
    restoreLogo();
    if (m.MaskLoaded)
        OnMaskLoad();
    switch (m.Effect) {
    case LogoEffect::None:
        NoEffectBtnClick();
        break;
    case LogoEffect::Floating:
        FloatingLogoBtnClick();
        break;
    case LogoEffect::Circle:
        CircleLogoBtnClick();
        break;
    }
    if (m.BgEnabled) {
        BgEnable();
        m.BgCurrent = 0;
        BgListBox->setCurrentRow(0);
        BgListBoxClick();
    } else {
        BgDisable();
    }

    // Each button's handler sets the flags the next test reads, so a design
    // with more than one flag set ends on the last one.
    if (m.NoneScr)
        NoneScrBtn->setChecked(true);
    if (m.ImageScr)
        ImageScrBtn->setChecked(true);
    if (m.VideoScr)
        VideoScrBtn->setChecked(true);
}

} // namespace tlm
