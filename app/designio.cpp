// The design list writer and reader of the main window.
#include "app/configform.h"

#include "app/filepage.h"
#include "app/recentdesigns.h"
#include "design/designfilechecks.h"
#include "design/designlistreader.h"
#include "design/designlistwriter.h"
#include "design/designopening.h"
#include "editor/audiopage.h"
#include "editor/backgroundpage.h"
#include "editor/effectspage.h"
#include "editor/imagepage.h"
#include "editor/tpanel.h"
#include "editor/tsimplecombobox.h"
#include "editor/videopage.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

namespace tlm {

namespace {
// Where the pages' controls stand now, which decides what opening a design
// does to the values they show.
OpeningControls currentControls(const TVideoPage& video, const TAudioPage& audio,
                                const TImagePage& image, const TBackgroundPage& background,
                                const TEffectsPage& effects)
{
    OpeningControls c;
    c.timeBetweenTracks = audio.timeBetweenTracks();
    effects.readControls(c);
    background.readControls(c);
    c.checkedType = image.checkedType();
    c.videoPanel = video.showPanelSize();
    return c;
}
} // namespace

OpeningControls TConfigForm::openingControls() const
{
    return currentControls(*m_videoPage, *m_audioPage, *m_imagePage, *m_backgroundPage,
                           *m_effectsPage);
}

void TConfigForm::CreateFileList()
{
    writeDesignList(m_model, m_designList);
}

void TConfigForm::openDesignFile(const QString& path)
{
    // A file that cannot be read leaves the list empty and the design as it was.
    m_designList.clear();
    m_designList.loadFromFile(path);
    recentdesigns::add(path);
    if (m_model.videoLoaded())
        m_videoPage->OnVideoDisable();
    OnInitialize();
}

void TConfigForm::OnInitialize()
{
    TDesignModel& m = m_model;
    readDesignList(m_designList, m);
    // What opening does to the design is settled first, by the rules the
    // command line follows too; the pages then show the result.
    // The clip's check opens it for the preview as well.
    DesignFileChecks checks = designFileChecks();
    checks.video = [this](const QString& path) {
        TVideoDecoder ahead;
        if (m_clipOpenedAhead && m_clipOpenedAhead(path, ahead))
            m_videoPage->keepCheckedClip(path, std::move(ahead));
        else
            m_videoPage->checkClip(path);
    };
    const OpeningOutcome opened = settleOpenedDesign(m, openingControls(), checks);
    for (const OpeningProblem& problem : opened.problems)
        errorBox(problem.title, problem.detail);

    m_videoPage->SetSizeMenu();
    QStringList pictures;
    if (m.BgEnabled) {
        for (int i = 0; i < m.BgImgCount; ++i)
            pictures << m.Bg[size_t(i)].BgFileName;
    }
    m_backgroundPage->showPictures(pictures);
    // A playlist keeps the time bar where the last design left it: the
    // first track's pause is shown against that position.
    if (m.AudioEnabled && m.AudioNo > 0) {
        QStringList tracks;
        for (int j = 0; j < m.AudioNo; ++j)
            tracks << m.Audio[size_t(j)].AudioFile;
        m_audioPage->showPlaylist(tracks, opened.firstTrackPlayable);
    } else {
        m_audioPage->showEmptyPlaylist();
    }
    // From here on the list holds the normalised design.
    m_filePage->FileTabEnter();

    m_videoPage->OnVideoEnable();
    m_imagePage->restoreLogo(opened.logoReadable);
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
        m_backgroundPage->selectPicture(0);
    } else {
        m_backgroundPage->showNoPictures();
    }

    // Each button's handler sets the flags the next test reads, so a design
    // with more than one flag set ends on the last one.
    if (m.NoneScr)
        m_imagePage->checkType(ScreensaverType::None);
    if (m.ImageScr)
        m_imagePage->checkType(ScreensaverType::Image);
    if (m.VideoScr)
        m_imagePage->checkType(ScreensaverType::Video);
}

} // namespace tlm
