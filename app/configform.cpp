#include "app/configform.h"

#include "app/aboutbox.h"
#include "app/helpwindow.h"
#include "app/monitorpicture.h"
#include "app/pagecontrol.h"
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
constexpr PageInfo kPages[] = {
    {"Video", "The Video Tab", 12},     {"Audio", "The Audio Tab", 21},
    {"Image", "The Image Tab", 0},      {"BackGround", "The BackGround Tab", 15},
    {"Effects", "The Effects Tab", 16}, {"Distribute", "The Distribute Tab", 23},
    {"File", "The File Tab", 20},       {"Information", "The Information Tab", 22},
};
// The Image page's logo and mask box carries its own context.
constexpr int kImageBoxHelpContext = 13;

// A round button glyph with one bold character.
QIcon glyph(const QString& text, const QColor& colour)
{
    QPixmap pixmap(56, 56);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 3));
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, 48, 48));
    QFont font;
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 48, 48), Qt::AlignCenter, text);
    return QIcon(pixmap);
}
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
    buildVideoPage();
    buildAudioPage();
    buildImagePage();
    buildBackGroundPage();
    buildEffectsPage();
    buildDistributePage();
    buildFilePage();
    buildInfoPage();
    PageControl->setCurrentWidget(InfoTab);

    connect(PageControl, &QTabWidget::currentChanged, this, handler([this] {
                if (PageControl->currentWidget() == FileTab)
                    FileTabEnter();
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
    QWidget** pages[] = {&VideoTab,  &AudioTab,      &ImageTab, &BackGroundTab,
                         &EffectTab, &DistributeTab, &FileTab,  &InfoTab};
    const char* names[] = {"VideoTab",  "AudioTab",      "ImageTab", "BackGroundTab",
                           "EffectTab", "DistributeTab", "FileTab",  "InfoTab"};
    for (int i = 0; i < 8; ++i) {
        *pages[i] = new QWidget;
        (*pages[i])->setObjectName(QLatin1String(names[i]));
        PageControl->addTab(*pages[i], QLatin1String(kPages[i].caption));
        PageControl->setTabToolTip(i, QLatin1String(kPages[i].hint));
    }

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

    FileMenu->addAction(QStringLiteral("&Open"), this, handler([this] { LoadFileBtnClick(); }));
    FileMenu->addAction(QStringLiteral("&Save"), this, handler([this] { SaveFileBtnClick(); }));
    FileMenu->addSeparator();
    FileMenu->addAction(QStringLiteral("Save && &Exit"), this,
                        handler([this] { BtnSaveExitClick(); }));
    FileMenu->addAction(QStringLiteral("Exit"), this, handler([this] { BtnExitClick(); }));
    HelpMenu->addAction(QStringLiteral("Contents"), this, handler([this] { BtnHelpInfoClick(); }));
}

void TConfigForm::buildInfoPage()
{
    auto* group = new QGroupBox(QString::fromLatin1(kAppTitle), InfoTab);
    group->setGeometry(28, 23, 305, 307);

    auto* monitor = new TMonitorPicture(group);
    monitor->setObjectName(QStringLiteral("ScrMonitor2"));
    monitor->setGeometry(16, 24, 184, 170);

    auto* buttons = new QFrame(group);
    buttons->setFrameShape(QFrame::StyledPanel);
    buttons->setGeometry(232, 40, 49, 113);
    BtnHelpInfo = new QPushButton(buttons);
    BtnHelpInfo->setObjectName(QStringLiteral("BtnHelpInfo"));
    BtnHelpInfo->setToolTip(QStringLiteral("Start Help"));
    BtnHelpInfo->setIcon(glyph(QStringLiteral("?"), QColor(30, 90, 200)));
    BtnHelpInfo->setIconSize(QSize(28, 28));
    BtnHelpInfo->setGeometry(4, 8, 41, 41);
    onButtonClick(BtnHelpInfo, this, [this] { BtnHelpInfoClick(); });
    BtnAbout = new QPushButton(buttons);
    BtnAbout->setObjectName(QStringLiteral("BtnAbout"));
    BtnAbout->setToolTip(QStringLiteral("About ??"));
    BtnAbout->setIcon(glyph(QStringLiteral("i"), QColor(40, 150, 70)));
    BtnAbout->setIconSize(QSize(28, 28));
    BtnAbout->setGeometry(4, 62, 41, 41);
    onButtonClick(BtnAbout, this, [this] { BtnAboutClick(); });

    auto* contact = new QLabel(group);
    contact->setObjectName(QStringLiteral("ContactPanel"));
    contact->setToolTip(QStringLiteral("Contact Info"));
    // A styled frame: the plain sunken panel loses its light edges on the
    // light group background and looks open on two sides.
    contact->setFrameShape(QFrame::StyledPanel);
    contact->setFrameShadow(QFrame::Sunken);
    contact->setAlignment(Qt::AlignCenter);
    contact->setWordWrap(true);
    contact->setText(
        QStringLiteral("<b>%1</b><br>%2").arg(QLatin1String(kAppTitle), TAboutBox::contactLines()));
    contact->setGeometry(16, 208, 273, 85);
}

void TConfigForm::prepareDesignList()
{
    if (m_formShown)
        return;
    m_formShown = true;
    // Step 1: the help file comes from the installation folder.
    m_helpFile = installationFolder() + QStringLiteral("/help.hlp");
    // Step 2: the design list, empty.
    m_designList.clear();
    // Step 3: the effect previews stay hidden until the Effects page shows them.
    hideEffectPreviews();
}

void TConfigForm::FormShow()
{
    if (m_formShown)
        return;
    prepareDesignList();
    // Steps 4 to 7: the working copy, applied only when its type line is exact.
    const QString workingCopy = systemFilePath(QStringLiteral("tlm2.ini"));
    QFile probe(workingCopy);
    if (!probe.open(QIODevice::ReadOnly))
        return;
    probe.close();
    m_designList.loadFromFile(workingCopy);
    const QString type = m_designList.value(QStringLiteral("NoneScr"));
    if (type != QLatin1String("true") && type != QLatin1String("false"))
        return;
    if (m_model.VideoLoaded)
        OnVideoDisable();
    OnInitialize();
}

void TConfigForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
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
    if (!m_helpWindow)
        m_helpWindow = new THelpWindow(this);
    m_helpWindow->showFile(m_helpFile, context);
}

void TConfigForm::BtnAboutClick()
{
    TAboutBox::instance().exec();
}

} // namespace tlm
