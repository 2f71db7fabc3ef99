// The design list writer and reader of the main window.
#include "app/configform.h"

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
    const TDesignList& list = m_designList;
    auto key = [](const char* name, int i) { return QLatin1String(name) + QString::number(i); };

    // 1-2: type and video
    m.NoneScr = readBool(list, QStringLiteral("NoneScr"));
    m.VideoPosX = readInt(list, QStringLiteral("VideoPosX"));
    m.VideoPosY = readInt(list, QStringLiteral("VideoPosY"));
    m.HSize = readInt(list, QStringLiteral("HSize"));
    m.VSize = readInt(list, QStringLiteral("VSize"));
    m.Pos = readInt(list, QStringLiteral("Pos"));
    m.VideoFile = readText(list, QStringLiteral("VideoFile"));
    m.VideoScr = readBool(list, QStringLiteral("VideoScr"));
    SetSizeMenu();

    // 3: logo
    m.ImageWidth = readInt(list, QStringLiteral("ImageWidth"));
    m.ImageHeight = readInt(list, QStringLiteral("ImageHeight"));
    m.ImageFile = readText(list, QStringLiteral("ImageFile"));
    m.ImageScr = readBool(list, QStringLiteral("ImageScr"));

    // 4-6: backgrounds
    m.BgEnabled = readBool(list, QStringLiteral("BgEnabled"));
    m.BgImgCount = clampCount(readInt(list, QStringLiteral("BgImgCount")), TDesignModel::kBgLimit);
    BgListBox->clear();
    if (m.BgEnabled) {
        for (int i = 0; i < m.BgImgCount; ++i) {
            BgPicture& p = m.Bg[i];
            p.BgImgSpeed = readInt(list, key("BgImgSpeed", i));
            p.BgImgTrnTime = readInt(list, key("BgImgTrnTime", i));
            p.BgTranstype = readInt(list, key("BgTranstype", i));
            p.BgPosX = readInt(list, key("BgPosX", i));
            p.BgPosY = readInt(list, key("BgPosY", i));
            p.BgFileName = readText(list, key("BgFileName", i));
            BgListBox->addItem(p.BgFileName);
            p.BgTiled = readBool(list, key("BgTiled", i));
            p.BgMoved = readBool(list, key("BgMoved", i));
            p.BgHV = readBool(list, key("BgHV", i));
        }
    }

    // 7: logo effect
    m.Effect = readInt(list, QStringLiteral("Effect"));
    m.SpeedFg = readInt(list, QStringLiteral("SpeedFg"));
    m.HStepFg = readInt(list, QStringLiteral("HStepFg"));
    m.VStepFg = readInt(list, QStringLiteral("VStepFg"));
    m.DiaMeterX = readInt(list, QStringLiteral("DiaMeterX"));
    m.DiaMeterY = readInt(list, QStringLiteral("DiaMeterY"));
    m.CircleCenterNo = readInt(list, QStringLiteral("CircleCenterNo"));
    m.CircleCenterEnabled = readBool(list, QStringLiteral("CircleCenterEnabled"));
    m.ElipseEnabled = readBool(list, QStringLiteral("ElipseEnabled"));

    // 8-10: audio
    m.AudioEnabled = readBool(list, QStringLiteral("AudioEnabled"));
    m.AudioNo = clampCount(readInt(list, QStringLiteral("AudioNo")), TDesignModel::kAudioLimit);
    AudioBox->clear();
    if (m.AudioEnabled) {
        for (int j = 0; j < m.AudioNo; ++j) {
            m.Audio[j].AudioFile = readText(list, key("AudioFile", j));
            m.Audio[j].TimeBetweenTracks = readInt(list, key("TimeBetweenTracks", j));
            AudioBox->addItem(m.Audio[j].AudioFile);
        }
        AudioBox->setCurrentRow(0);
        AudioBoxChange();
    }

    // 11-12: mask, then the list holds the normalised design
    m.MaskLoaded = readBool(list, QStringLiteral("MaskLoaded"));
    m.MaskFile = readText(list, QStringLiteral("MaskFile"));
    FileTabEnter();

    // 13-17: hand the design to the pages
    OnVideoEnable();
    restoreLogo();
    if (m.MaskLoaded)
        OnMaskLoad();
    switch (m.Effect) {
    case 0:
        NoEffectBtnClick();
        break;
    case 1:
        FloatingLogoBtnClick();
        break;
    case 3:
        CircleLogoBtnClick();
        break;
    default:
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

    // 18: each test reads the flag as the previous handler left it
    if (m.NoneScr)
        NoneScrBtn->setChecked(true);
    if (m.ImageScr)
        ImageScrBtn->setChecked(true);
    if (m.VideoScr)
        VideoScrBtn->setChecked(true);
}

} // namespace tlm
