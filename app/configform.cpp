#include "app/configform.h"

#include "app/aboutbox.h"
#include "app/filepage.h"
#include "app/helpwindow.h"
#include "app/informationpage.h"
#include "app/pagecontrol.h"
#include "app/recentdesigns.h"
#include "design/designlistreader.h"
#include "distribute/distributepage.h"
#include "editor/audiopage.h"
#include "editor/backgroundpage.h"
#include "editor/droppedfiles.h"
#include "editor/effectspage.h"
#include "editor/imagepage.h"
#include "editor/videopage.h"
#include "platform/controls.h"
#include "platform/errorreport.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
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
    // Every page is laid out to the pixel at this size (the previews' panels
    // and the centring of the logo depend on it): a larger window would add
    // nothing but empty space, so it keeps its size like a dialog.
    setFixedSize(size());
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    // A design file dropped anywhere on the window opens it; the pages take
    // the pictures, clips and sounds dropped on them.
    setAcceptDrops(true);

    buildFrame();
    buildMenus();
    buildPages();
    m_pageControl->setCurrentWidget(m_infoPage);

    connect(m_pageControl, &QTabWidget::currentChanged, this, handler([this] {
                if (m_pageControl->currentWidget() == m_filePage)
                    m_filePage->FileTabEnter();
            }));
}

TConfigForm::~TConfigForm()
{
    // The designs opened or saved are in the settings before the window goes.
    recentdesigns::flush();
}

namespace {
// The client area. Should a display make the window larger all the same (one
// that ignores the fixed size), the frame follows: bevel and page control
// grow, the buttons keep to the lower right and the progress bar to the lower
// left, each at its designed distance from the edges.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    QFrame* bevel = nullptr;
    QWidget* pages = nullptr;
    QWidget* progress = nullptr;
    QWidget* saveExit = nullptr;
    QWidget* exit = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!bevel)
            return;
        // The first size is the designed one: the window starts at it.
        if (m_designed.isEmpty())
            m_designed = size();
        const int grownW = qMax(0, width() - m_designed.width());
        const int grownH = qMax(0, height() - m_designed.height());
        bevel->setGeometry(0, 0, 382 + grownW, 2);
        pages->setGeometry(4, 4, 365 + grownW, 405 + grownH);
        progress->move(8, 420 + grownH);
        saveExit->move(208 + grownW, 413 + grownH);
        exit->move(292 + grownW, 413 + grownH);
    }

private:
    QSize m_designed;
};
} // namespace

void TConfigForm::buildFrame()
{
    auto* client = new ClientArea(this);
    client->setMinimumSize(374, 440);
    setCentralWidget(client);

    auto* bevel = new QFrame(client);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(0, 0, 382, 2);

    m_pageControl = new TPageControl(client);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->setGeometry(4, 4, 365, 405);
    m_zipProgressBar = new QProgressBar(client);
    m_zipProgressBar->setObjectName(QStringLiteral("ZipProgressBar"));
    m_zipProgressBar->setGeometry(8, 420, 193, 9);
    m_zipProgressBar->setTextVisible(false);
    m_zipProgressBar->hide();

    // The two ways out, below the pages on the right.
    auto addExitButton = [this, client](const char* caption, const char* name, const char* hint,
                                        const QRect& geometry, void (TConfigForm::*click)()) {
        auto* button = new QPushButton(QLatin1String(caption), client);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(QLatin1String(hint));
        button->setGeometry(geometry);
        onButtonClick(button, this, [this, click] { (this->*click)(); });
        return button;
    };
    client->saveExit = addExitButton("&Save && Exit", "BtnSaveExit", "Quit and Save Design",
                                     {208, 413, 80, 25}, &TConfigForm::BtnSaveExitClick);
    client->exit = addExitButton("&Exit", "BtnExit", "Quit without Save", {292, 413, 75, 25},
                                 &TConfigForm::BtnExitClick);
    client->bevel = bevel;
    client->pages = m_pageControl;
    client->progress = m_zipProgressBar;

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    auto* panel = new QLabel(QString::fromLatin1(kAppTitle));
    panel->setObjectName(QStringLiteral("StatusPanel"));
    status->addWidget(panel, 1);
    setStatusBar(status);
}

void TConfigForm::buildPages()
{
    // Each page is built inside the tab control, so that it takes the
    // window's font as it builds its controls.
    m_videoPage = new TVideoPage(m_model, m_openDialog, m_videoMenu, m_pageControl);
    m_audioPage = new TAudioPage(m_model, m_openDialog, m_audioMenu, m_pageControl);
    m_imagePage = new TImagePage(m_model, m_openDialog, m_imageMenu, m_pageControl);
    m_backgroundPage = new TBackgroundPage(m_model, m_openDialog, m_backgroundMenu, m_pageControl);
    m_effectsPage = new TEffectsPage(m_model, m_pageControl);
    m_distributePage = new TDistributePage(m_model, m_designList, m_openDialog, m_saveDialog,
                                           m_distributeMenu, m_zipProgressBar, m_pageControl);
    m_filePage = new TFilePage(m_model, m_designList, m_openDialog, m_saveDialog, m_pageControl);
    m_infoPage = new TInformationPage(m_pageControl);
    // The pages are the tabs ("VideoTab" ... "InfoTab" by object name).
    QWidget* const pages[] = {m_videoPage,   m_audioPage,      m_imagePage, m_backgroundPage,
                              m_effectsPage, m_distributePage, m_filePage,  m_infoPage};
    for (int i = 0; i < 8; ++i) {
        m_pageControl->addTab(pages[i], QLatin1String(kPages[i].caption));
        m_pageControl->setTabToolTip(i, QLatin1String(kPages[i].hint));
    }

    // A design that cannot be read is reported here, not through the signal.
    connect(m_filePage, &TFilePage::openRequested, this,
            [this](const QString& path) { runHandler([this, &path] { openDesignFile(path); }); });
    connect(m_backgroundPage, &TBackgroundPage::designChanged, this,
            [this] { m_filePage->FileTabEnter(); });
    // A build from the Distribute page says in the status line how it ended.
    connect(m_distributePage, &TDistributePage::buildReported, statusBar(),
            [this](const QString& line) { statusBar()->showMessage(line); });
    connect(m_infoPage, &TInformationPage::helpRequested, this,
            handler([this] { BtnHelpInfoClick(); }));
    connect(m_infoPage, &TInformationPage::aboutRequested, this,
            handler([this] { BtnAboutClick(); }));
}

void TConfigForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto addMenu = [bar](const char* name, const char* title, const char* hint) {
        QMenu* menu = bar->addMenu(QLatin1String(title));
        menu->setObjectName(QLatin1String(name));
        menu->setToolTip(QLatin1String(hint));
        // A tool tip only: the status bar keeps its one text for the run.
        menu->menuAction()->setToolTip(QLatin1String(hint));
        menu->setToolTipsVisible(true);
        return menu;
    };
    // Access keys chosen apart from the pages' own (Alt+A is "Choose &Audio",
    // Alt+B "&Build for:", Alt+D "&Delete"), so each opens one thing.
    QMenu* fileMenu = addMenu("FileMenu", "&File", "Load,Save and Exit");
    m_audioMenu = addMenu("AudioMenu", "A&udio", "Load and Delete Audio");
    m_videoMenu = addMenu("VideoMenu", "&Video", "Load and resize Video");
    m_imageMenu = addMenu("ImageMenu", "&Image", "Load Image/Mask");
    m_backgroundMenu = addMenu("BackgroundMenu", "Bac&kground", "Load and delete Background image");
    m_distributeMenu = addMenu("DistributeMenu", "Dis&tribute", "Make Screensaver files");
    QMenu* helpMenu = addMenu("HelpMenu", "He&lp", "Run help");

    fileMenu->addAction(QStringLiteral("&Open"), this,
                        handler([this] { m_filePage->LoadFileBtnClick(); }));
    fileMenu->addAction(QStringLiteral("&Save"), this,
                        handler([this] { m_filePage->SaveFileBtnClick(); }));
    m_recentMenu = fileMenu->addMenu(QStringLiteral("&Recent Designs"));
    m_recentMenu->setObjectName(QStringLiteral("RecentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, [this] { fillRecentMenu(); });
    fileMenu->addSeparator();
    fileMenu->addAction(QStringLiteral("Save && &Exit"), this,
                        handler([this] { BtnSaveExitClick(); }));
    fileMenu->addAction(QStringLiteral("E&xit"), this, handler([this] { BtnExitClick(); }));
    helpMenu->addAction(QStringLiteral("&Contents"), this, handler([this] { BtnHelpInfoClick(); }));
}

void TConfigForm::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList paths = recentdesigns::list();
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        // "&1 /home/user/beach.tlm": the number is the access key.
        QAction* open =
            m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString(path).replace(
                                        QLatin1Char('&'), QStringLiteral("&&"))),
                                    this, handler([this, path] { openDesignFromDesktop(path); }));
        // A design moved or deleted since stays in sight, greyed.
        open->setEnabled(QFileInfo(path).isFile());
        open->setToolTip(path);
    }
    m_recentMenu->setEnabled(true);
    if (paths.isEmpty())
        m_recentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void TConfigForm::openDesignFromDesktop(const QString& path)
{
    // As "&Load" opens the file its dialog chose: the dialog keeps it too.
    m_openDialog.FileName = QFileInfo(path).absoluteFilePath();
    openDesignFile(m_openDialog.FileName);
}

void TConfigForm::closeEvent(QCloseEvent* event)
{
    // The title bar's close leaves as "&Exit" does: the working copy keeps
    // the session's work for the next start.
    if (!m_quitRequested)
        runHandler([this] { BtnExitClick(); });
    // A working copy that could not be written (the report said why) keeps
    // the window open, so that the design can still be saved elsewhere.
    if (!m_quitRequested) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TConfigForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!firstDesignFile(droppedFiles(event->mimeData())).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TConfigForm::dropEvent(QDropEvent* event)
{
    const QString design = firstDesignFile(droppedFiles(event->mimeData()));
    if (design.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    runHandler([this, design] { openDesignFromDesktop(design); });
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
    QFile probe(workingCopy);
    if (!probe.open(QIODevice::ReadOnly))
        return;
    probe.close();
    m_designList.loadFromFile(workingCopy);
    if (!hasScreensaverTypeLine(m_designList))
        return;
    if (m_model.videoLoaded())
        m_videoPage->OnVideoDisable();
    OnInitialize();
}

void TConfigForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_formShown && !m_formShowDeferred)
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

int TConfigForm::helpContextOfCurrentPage() const
{
    const int index = m_pageControl->currentIndex();
    if (m_pageControl->currentWidget() == m_imagePage)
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
