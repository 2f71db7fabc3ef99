/*
 * Builds the designer's main window and runs its start-up, help and about commands. The
 * constructor makes the frame, then the menus, then the pages, because the page constructors are
 * handed the menus and the progress bar. The design pages are given the window's one model, and
 * share its file dialogs. The first showing runs FormShow, which looks for the working copy that
 * leaveProgram writes and, if its type line passes, has OnInitialize apply it. F1 opens help for
 * the page in front.
 */
#include "app/configform.h"

#include "app/aboutbox.h"
#include "app/filepage.h"
#include "app/helpwindow.h"
#include "app/informationpage.h"
#include "app/pagecontrol.h"
#include "design/designlistreader.h"
#include "distribute/distributepage.h"
#include "editor/audiopage.h"
#include "editor/backgroundpage.h"
#include "editor/effectspage.h"
#include "editor/imagepage.h"
#include "editor/videopage.h"
#include "platform/controls.h"
#include "platform/errorreport.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tlm {

namespace {
// Help context numbers of the pages, in page order (0: none of its own).
struct PageInfo {
    const char* caption;
    const char* hint;
    int helpContext;
};
// The order must match the pages and tabs arrays in buildPages, since the tab index picks the
// entry: index 1 is Audio, with context 21.
constexpr PageInfo kPages[] = {
    {"Video", "The Video Tab", 12},     {"Audio", "The Audio Tab", 21},
    {"Image", "The Image Tab", 0},      {"BackGround", "The BackGround Tab", 15},
    {"Effects", "The Effects Tab", 16}, {"Distribute", "The Distribute Tab", 23},
    {"File", "The File Tab", 20},       {"Information", "The Information Tab", 22},
};
// The Image page's logo and mask box carries its own context.
constexpr int kImageBoxHelpContext = 13;

} // namespace

TConfigForm::TConfigForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ConfigForm"));
    setWindowTitle(QString::fromLatin1(kAppTitle));
    // 382 x 512 is the outer size, frame included; Qt places the client area,
    // so take off a classic frame (4-pixel borders and a 19-pixel caption).
    setGeometry(272, 137, 382 - 8, 512 - 27);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);

    buildFrame();
    buildMenus();
    buildPages();
    PageControl->setCurrentWidget(InfoTab);

    // Connected last, so neither adding the tabs nor choosing the first page runs it. Entering the
    // File page rewrites the design list from the model and shows it.
    connect(PageControl, &QTabWidget::currentChanged, this, handler([this] {
                if (PageControl->currentWidget() == FileTab)
                    m_filePage->FileTabEnter();
            }));
}

TConfigForm::~TConfigForm() = default;

void TConfigForm::buildFrame()
{
    auto* client = new QWidget(this);
    client->setMinimumSize(374, 440);
    setCentralWidget(client);

    auto* bevel = new QFrame(client);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, 0, 382, 2);

    PageControl = new TPageControl(client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(4, 4, 365, 405);
    ZipProgressBar = new QProgressBar(client);
    ZipProgressBar->setObjectName(QStringLiteral("ZipProgressBar"));
    ZipProgressBar->setGeometry(8, 420, 193, 9);
    ZipProgressBar->setTextVisible(false);
    ZipProgressBar->hide();

    BtnSaveExit = new QPushButton(QStringLiteral("&Save && Exit"), client);
    BtnSaveExit->setObjectName(QStringLiteral("BtnSaveExit"));
    BtnSaveExit->setToolTip(QStringLiteral("Quit and Save Design"));
    BtnSaveExit->setGeometry(208, 413, 80, 25);
    onButtonClick(BtnSaveExit, this, [this] { BtnSaveExitClick(); });

    BtnExit = new QPushButton(QStringLiteral("&Exit"), client);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    BtnExit->setToolTip(QStringLiteral("Quit without Save"));
    BtnExit->setGeometry(292, 413, 75, 25);
    onButtonClick(BtnExit, this, [this] { BtnExitClick(); });

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(true);
    auto* panel = new QLabel(QString::fromLatin1(kAppTitle));
    panel->setObjectName(QStringLiteral("StatusPanel"));
    status->addWidget(panel, 1);
    setStatusBar(status);
}

void TConfigForm::buildPages()
{
    // Each page is built inside the tab control, so that it takes the
    // window's font as it builds its controls.
    m_videoPage = new TVideoPage(m_model, OpenDialog, VideoMenu, PageControl);
    m_audioPage = new TAudioPage(m_model, OpenDialog, AudioMenu, PageControl);
    m_imagePage = new TImagePage(m_model, OpenDialog, ImageMenu, PageControl);
    m_backgroundPage = new TBackgroundPage(m_model, OpenDialog, BackgroundMenu, PageControl);
    m_effectsPage = new TEffectsPage(m_model, PageControl);
    m_distributePage = new TDistributePage(m_model, m_designList, OpenDialog, SaveDialog,
                                           DistributeMenu, ZipProgressBar, PageControl);
    // The File page keeps a reference to m_designList, the list leaveProgram saves, so its
    // rewrites reach the window too.
    m_filePage = new TFilePage(m_model, m_designList, OpenDialog, SaveDialog, PageControl);
    m_infoPage = new TInformationPage(PageControl);
    QWidget* const pages[] = {m_videoPage,   m_audioPage,      m_imagePage, m_backgroundPage,
                              m_effectsPage, m_distributePage, m_filePage,  m_infoPage};
    QWidget** const tabs[] = {&VideoTab,  &AudioTab,      &ImageTab, &BackGroundTab,
                              &EffectTab, &DistributeTab, &FileTab,  &InfoTab};
    // Index i ties together the page, its public tab field and its kPages entry, so a new page
    // needs a place in all three arrays and a higher count here and in helpContextOfCurrentPage.
    for (int i = 0; i < 8; ++i) {
        *tabs[i] = pages[i];
        PageControl->addTab(pages[i], QLatin1String(kPages[i].caption));
        PageControl->setTabToolTip(i, QLatin1String(kPages[i].hint));
    }

    // The File page only asks for a file name; the load goes through the window because
    // OnInitialize also updates the other pages.
    m_filePage->openDesign = [this](const QString& path) { openDesignFile(path); };
    // Refreshes the list and the File page's text at once, even while another page is in front.
    connect(m_backgroundPage, &TBackgroundPage::designChanged, this,
            [this] { m_filePage->FileTabEnter(); });
    connect(m_infoPage, &TInformationPage::helpRequested, this,
            handler([this] { BtnHelpInfoClick(); }));
    connect(m_infoPage, &TInformationPage::aboutRequested, this,
            handler([this] { BtnAboutClick(); }));
}

void TConfigForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto addMenu = [bar](const char* title, const char* hint) {
        QMenu* menu = bar->addMenu(QLatin1String(title));
        menu->setToolTip(QLatin1String(hint));
        // A tool tip only: the status bar keeps its one text for the run.
        menu->menuAction()->setToolTip(QLatin1String(hint));
        menu->setToolTipsVisible(true);
        return menu;
    };
    FileMenu = addMenu("File", "Load,Save and Exit");
    AudioMenu = addMenu("Audio", "Load and Delete Audio");
    VideoMenu = addMenu("Video", "Load and resize Video");
    ImageMenu = addMenu("Image", "Load Image/Mask");
    BackgroundMenu = addMenu("Background", "Load and delete Background image");
    DistributeMenu = addMenu("Distribute", "Make Screensaver files");
    HelpMenu = addMenu("Help", "Run help");

    // m_filePage is still null here; the handler reads it through this when the item is chosen,
    // after buildPages has set it.
    FileMenu->addAction(QStringLiteral("&Open"), this,
                        handler([this] { m_filePage->LoadFileBtnClick(); }));
    FileMenu->addAction(QStringLiteral("&Save"), this,
                        handler([this] { m_filePage->SaveFileBtnClick(); }));
    FileMenu->addSeparator();
    FileMenu->addAction(QStringLiteral("Save && &Exit"), this,
                        handler([this] { BtnSaveExitClick(); }));
    FileMenu->addAction(QStringLiteral("Exit"), this, handler([this] { BtnExitClick(); }));
    HelpMenu->addAction(QStringLiteral("Contents"), this, handler([this] { BtnHelpInfoClick(); }));
}

// FormShow calls this first. Called on its own before the window is shown, it sets m_formShown, so
// FormShow then returns at once and the working copy is not loaded.
void TConfigForm::prepareDesignList()
{
    if (m_formShown)
        return;
    m_formShown = true;
    // The help file comes from the installation folder.
    m_helpFile = installationFolder() + QStringLiteral("/help.hlp");
    m_designList.clear();
    // The effect previews stay hidden until the Effects page shows them.
    m_effectsPage->hideEffectPreviews();
}

void TConfigForm::FormShow()
{
    if (m_formShown)
        return;
    prepareDesignList();
    // The working copy, applied only when its type line is exact.
    const QString workingCopy = systemFilePath(QStringLiteral("tlm2.ini"));
    // Opened only to see whether the file can be read; if it cannot, the design stays as it was.
    QFile probe(workingCopy);
    if (!probe.open(QIODevice::ReadOnly))
        return;
    probe.close();
    m_designList.loadFromFile(workingCopy);
    // On a mismatch the list keeps the lines just read, but the model is not touched.
    if (!hasScreensaverTypeLine(m_designList))
        return;
    // A loaded video is shut down before OnInitialize replaces the model's values, as in
    // openDesignFile.
    if (m_model.VideoLoaded)
        m_videoPage->OnVideoDisable();
    OnInitialize();
}

void TConfigForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later showings find the flag set, so hiding and showing the window does not load the working
    // copy over the current design.
    if (!m_formShown)
        runHandler([this] { FormShow(); });
}

void TConfigForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        runHandler([this] { showHelp(helpContextOfCurrentPage()); });
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The tab index picks the kPages entry, but the Image page, whose entry is 0, answers 13 for its
// logo and mask box. With no current tab the index is -1 and the result is 0, the help contents.
int TConfigForm::helpContextOfCurrentPage() const
{
    const int index = PageControl->currentIndex();
    if (PageControl->currentWidget() == ImageTab)
        return kImageBoxHelpContext;
    return index >= 0 && index < 8 ? kPages[index].helpContext : 0;
}

void TConfigForm::BtnHelpInfoClick()
{
    // HELP_FINDER: the contents of the help file.
    showHelp(0);
}

void TConfigForm::showHelp(int context)
{
    // Made on first use and then reused; as a child of the window it is deleted with it. The file
    // name is set by prepareDesignList, so that has to run first.
    if (!m_helpWindow)
        m_helpWindow = new THelpWindow(this);
    m_helpWindow->showFile(m_helpFile, context);
}

void TConfigForm::BtnAboutClick()
{
    // exec() returns only once the box is closed. This is the box runTessaloom made at start-up,
    // if there is one.
    TAboutBox::instance().exec();
}

} // namespace tlm
