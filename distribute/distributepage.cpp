// The Distribute page: the "Config" menu personalisation and the builds of
// the screensaver files.
#include "distribute/distributepage.h"

#include "design/designlistwriter.h"
#include "design/designsummary.h"
#include "design/picturefile.h"
#include "distribute/buildservice.h"
#include "distribute/conversionprogress.h"
#include "distribute/nameform.h"
#include "distribute/pictureconversion.h"
#include "distribute/savepreview.h"
#include "distribute/scratchfolder.h"
#include "platform/controls.h"
#include "platform/designersettings.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "platform/systemdir.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolTip>

#include <memory>

namespace tlm {

namespace {

const QString kUnableToWrite = QStringLiteral("Unable to write file, choose other name !!");
const QString kChooseConfigBitmap = QStringLiteral("Please choose a 'Config' bitmap !!");
const QString kConfigImageHint = QStringLiteral("Config menu Bitmap");
constexpr int kConfigImageWidth = 279;
constexpr int kConfigImageHeight = 63;
const char* const kConfigBitmapKey = "Distribute/ConfigBitmap";

// A combo box with its caption at its left, whose access key focuses it.
QComboBox* labelledComboBox(QWidget* parent, const QString& caption, const QRect& captionAt,
                            const char* name, const QString& hint, const QRect& boxAt)
{
    auto* label = new QLabel(caption, parent);
    label->setGeometry(captionAt);
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    box->setGeometry(boxAt);
    label->setBuddy(box);
    return box;
}

// The picture's hint shows over its place while the picture is hidden and
// the panel behind it is what the pointer rests on.
class PictureHintOverPanel : public QObject {
public:
    explicit PictureHintOverPanel(QWidget* picture)
        : QObject(picture)
        , m_picture(picture)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || m_picture->isVisible())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QRect place = m_picture->geometry();
        if (!place.contains(help->pos()))
            return false;
        QToolTip::showText(help->globalPos(), m_picture->toolTip(), qobject_cast<QWidget*>(watched),
                           place);
        return true;
    }

private:
    QWidget* m_picture;
};

} // namespace

TDistributePage::TDistributePage(TDesignModel& model, TDesignList& designList,
                                 TFileDialog& openDialog, TFileDialog& saveDialog, QMenu* menu,
                                 QProgressBar* progressBar, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_designList(designList)
    , m_openDialog(openDialog)
    , m_saveDialog(saveDialog)
    , m_menu(menu)
    , ZipProgressBar(progressBar)
{
    setObjectName(QStringLiteral("DistributeTab"));
    buildPage();
}

void TDistributePage::buildPage()
{
    ConfigGroup = new QGroupBox(QStringLiteral("Personalyze the \"Config\" menu"), this);
    ConfigGroup->setObjectName(QStringLiteral("ConfigGroup"));
    ConfigGroup->setGeometry(8, 8, 345, 258);

    ConfigImagePanel = new QLabel(QStringLiteral("No Bitmap Selected....."), ConfigGroup);
    ConfigImagePanel->setObjectName(QStringLiteral("ConfigImagePanel"));
    // A styled frame: the plain sunken panel loses its light edges on the
    // light group background and looks open on the right and at the bottom.
    ConfigImagePanel->setFrameShape(QFrame::StyledPanel);
    ConfigImagePanel->setFrameShadow(QFrame::Sunken);
    ConfigImagePanel->setAlignment(Qt::AlignCenter);
    // The picture sits inside the frame, however wide the style draws it.
    const int frame = ConfigImagePanel->frameWidth();
    const int panelWidth = kConfigImageWidth + 2 * frame;
    const int panelLeft = (ConfigGroup->width() - panelWidth) / 2;
    ConfigImagePanel->setGeometry(panelLeft, 20, panelWidth, kConfigImageHeight + 2 * frame);

    ConfigImage = new QLabel(ConfigImagePanel);
    ConfigImage->setObjectName(QStringLiteral("ConfigImage"));
    ConfigImage->setToolTip(kConfigImageHint);
    ConfigImage->setScaledContents(true);
    ConfigImage->setGeometry(frame, frame, kConfigImageWidth, kConfigImageHeight);
    ConfigImage->hide(); // the panel's text shows until a bitmap is loaded
    ConfigImagePanel->installEventFilter(new PictureHintOverPanel(ConfigImage));

    ConfigBitmapLoad =
        new QPushButton(QStringLiteral("&Load BitMap Width 279, Height 63"), ConfigGroup);
    ConfigBitmapLoad->setObjectName(QStringLiteral("ConfigBitmapLoad"));
    ConfigBitmapLoad->setToolTip(QStringLiteral("Load the config menu bitmap"));
    ConfigBitmapLoad->setGeometry(panelLeft, ConfigImagePanel->y() + ConfigImagePanel->height() + 7,
                                  panelWidth, 25);
    onButtonClick(ConfigBitmapLoad, this, [this] { ConfigBitmapLoadClick(); });

    struct TextRow {
        QLineEdit** edit;
        const char* name;
        const char* label;
        const char* hint;
    };
    const TextRow rows[] = {
        {&TextUnderBitmap, "TextUnderBitmap", "Text under Bitmap ....... ",
         "The text thats visible under the bitmap"},
        {&TextRow1, "TextRow1", "Text Row 1 .................", "TextRow 1"},
        {&TextRow2, "TextRow2", "Text Row 2 .................", "TextRow 2"},
        {&TextRow3, "TextRow3", "Text Row 3 .................", "TextRow 3"},
        {&TextRow4, "TextRow4", "Text Row 4 .................", "TextRow 4"},
    };
    // The label column is as wide as its widest text, so no label is cut
    // whatever font the system substitutes; the edits take the rest of the
    // row up to the group's right margin.
    constexpr int kLabelLeft = 12;
    constexpr int kEditRight = 332;
    constexpr int kRowHeight = 21;
    QList<QLabel*> labels;
    int labelWidth = 0;
    for (const TextRow& row : rows) {
        auto* label = new QLabel(QLatin1String(row.label), ConfigGroup);
        label->setObjectName(QLatin1String(row.name) + QStringLiteral("Label"));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labelWidth = qMax(labelWidth, label->sizeHint().width());
        labels << label;
    }
    const int editLeft = kLabelLeft + labelWidth + 6;
    int y = 128;
    for (int i = 0; i < labels.size(); ++i) {
        const TextRow& row = rows[i];
        // Same height as the edit, text centred: label and edit text line up.
        labels[i]->setGeometry(kLabelLeft, y, labelWidth, kRowHeight);
        auto* edit = new QLineEdit(ConfigGroup);
        edit->setObjectName(QLatin1String(row.name));
        edit->setToolTip(QLatin1String(row.hint));
        edit->setGeometry(editLeft, y, qMax(kEditRight - editLeft, 120), kRowHeight);
        labels[i]->setBuddy(edit);
        *row.edit = edit;
        y += 26;
    }
    restoreConfigMenu();

    CreateFilesGroup = new QGroupBox(QStringLiteral("Create distributable files"), this);
    CreateFilesGroup->setObjectName(QStringLiteral("CreateFilesGroup"));
    CreateFilesGroup->setGeometry(8, 267, 345, 85);
    // What the saver will show, so that a logo or clip the screensaver type
    // leaves out is seen before a build.
    m_summary = new QLabel(CreateFilesGroup);
    m_summary->setObjectName(QStringLiteral("DesignSummary"));
    m_summary->setGeometry(16, 17, 313, 14);
    m_summary->setTextFormat(Qt::PlainText);
    struct BuildButton {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* hint;
        int x;
    };
    const BuildButton buttons[] = {
        {&SaveScrBtn, "SaveScrBtn", "Save as .scr", "Save as .scr screensaver file", 12},
        {&SaveZipBtn, "SaveZipBtn", "Save as .zip", "Save as compressed .zip file", 93},
        {&SaveSetupBtn, "SaveSetupBtn", "Save as Setup", "Save as setup program", 174},
        {&PreviewBtn, "PreviewBtn", "Pre&view",
         "Play the design in a window of the screen's size; a key closes it", 255},
    };
    for (const BuildButton& b : buttons) {
        auto* button = new QPushButton(QLatin1String(b.caption), CreateFilesGroup);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QLatin1String(b.hint));
        button->setGeometry(b.x, 33, 78, 23);
        *b.button = button;
    }
    onButtonClick(PreviewBtn, this, [this] { PreviewBtnClick(); });
    TargetSystemBox = labelledComboBox(
        CreateFilesGroup, QStringLiteral("&Build for:"), QRect(16, 59, 60, 22), "TargetSystemBox",
        QStringLiteral("The system the screensaver, zip or setup package is built for"),
        QRect(80, 59, 120, 22));
    for (const TargetSystem t : {TargetSystem::Linux, TargetSystem::Windows})
        TargetSystemBox->addItem(targetSystemCaption(t), targetSystemKey(t));
    setBuildTarget(rememberedTargetSystem());
    // Only the user's own choice is remembered.
    connect(TargetSystemBox, &QComboBox::activated, this,
            [this] { rememberTargetSystem(buildTarget()); });
    MaxPictureBox = labelledComboBox(
        CreateFilesGroup, QStringLiteral("&Pictures:"), QRect(208, 59, 50, 22), "MaxPictureBox",
        QStringLiteral("The largest picture stored; larger ones, and "
                       "kinds the system does not show, are converted"),
        QRect(258, 59, 80, 22));
    MaxPictureBox->addItem(QStringLiteral("3840 x 2160"), QStringLiteral("3840x2160"));
    MaxPictureBox->addItem(QStringLiteral("1920 x 1080"), QStringLiteral("1920x1080"));
    MaxPictureBox->addItem(QStringLiteral("Original"), QStringLiteral("original"));
    onButtonClick(SaveScrBtn, this, [this] { SaveScrBtnClick(); });
    onButtonClick(SaveZipBtn, this, [this] { SaveZipBtnClick(); });
    onButtonClick(SaveSetupBtn, this, [this] { SaveSetupBtnClick(); });

    NameForm = new TNameForm(this);

    LoadConfigBitmapItem = m_menu->addAction(QStringLiteral("Load ConfigBitmap"), this,
                                             handler([this] { ConfigBitmapLoadClick(); }));
    m_menu->addSeparator();
    SaveScrItem = m_menu->addAction(QStringLiteral("Save as .scr"), this,
                                    handler([this] { SaveScrBtnClick(); }));
    SaveZipItem = m_menu->addAction(QStringLiteral("Save as .zip"), this,
                                    handler([this] { SaveZipBtnClick(); }));
    SaveSetupItem = m_menu->addAction(QStringLiteral("Save as Setup"), this,
                                      handler([this] { SaveSetupBtnClick(); }));
}

void TDistributePage::ConfigBitmapLoadClick()
{
    m_openDialog.Filter = pictureFileFilter() + QStringLiteral("|Bmp Image *.bmp|*.bmp");
    if (!m_openDialog.Execute())
        return;
    const QString path = m_openDialog.FileName;
    const ConfigBitmap bitmap = loadConfigBitmap(path);
    if (bitmap.image.isNull()) {
        errorBox(QStringLiteral("ImageFile of wrong type"), bitmap.problem);
        return;
    }
    showConfigBitmap(bitmap);
    m_model.ConfigBitmapFile = path;
    TDesignerSettings().setValue(QLatin1String(kConfigBitmapKey), path);
}

void TDistributePage::showConfigBitmap(const ConfigBitmap& bitmap)
{
    ConfigImage->setPixmap(QPixmap::fromImage(bitmap.image.scaled(
        kConfigImageWidth, kConfigImageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    ConfigImage->show();
}

void TDistributePage::restoreConfigMenu()
{
    // The "Config" menu belongs to the user rather than to a design: it is
    // kept between runs in the settings, and a bitmap that has gone since
    // is left out without a word.
    TDesignerSettings settings;
    const QList<QLineEdit*> edits = configTextEdits();
    for (int i = 0; i < edits.size(); ++i) {
        const QString key = QStringLiteral("Distribute/ConfigText%1").arg(i + 1);
        edits[i]->setText(settings.value(key).toString());
        connect(edits[i], &QLineEdit::textEdited, this,
                [key](const QString& text) { TDesignerSettings().setValue(key, text); });
    }
    const QString path = settings.value(QLatin1String(kConfigBitmapKey)).toString();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const ConfigBitmap bitmap = loadConfigBitmap(path);
    if (bitmap.image.isNull())
        return;
    showConfigBitmap(bitmap);
    m_model.ConfigBitmapFile = path;
}

QList<QLineEdit*> TDistributePage::configTextEdits() const
{
    return {TextUnderBitmap, TextRow1, TextRow2, TextRow3, TextRow4};
}

void TDistributePage::refreshSummary()
{
    m_summary->setText(designSummary(m_model));
    m_summary->setToolTip(m_summary->text());
}

QString TDistributePage::summaryText() const
{
    return m_summary->text();
}

void TDistributePage::showEvent(QShowEvent* event)
{
    refreshSummary();
    QWidget::showEvent(event);
}

bool TDistributePage::confirmLeftOut()
{
    refreshSummary();
    const QString note = leftOutNote(m_model);
    return note.isEmpty() || askYesNo(note + QStringLiteral(" Build anyway?"));
}

void TDistributePage::reportBuild(const QString& target, const BuildResult& result)
{
    QString line;
    if (result.ok() && result.written)
        line = QStringLiteral("Wrote %1 (%2)")
                   .arg(target, QLocale::c().formattedDataSize(QFileInfo(target).size()));
    else if (result.error == BuildError::Cancelled)
        line = QStringLiteral("Build cancelled: nothing written");
    else if (!result.ok())
        line = QStringLiteral("Build failed: %1").arg(result.message);
    if (!line.isEmpty())
        Q_EMIT buildReported(line);
}

TargetSystem TDistributePage::buildTarget() const
{
    TargetSystem t = hostTargetSystem();
    return parseTargetSystem(TargetSystemBox->currentData().toString(), &t) ? t
                                                                            : hostTargetSystem();
}

void TDistributePage::setBuildTarget(TargetSystem target)
{
    TargetSystemBox->setCurrentIndex(TargetSystemBox->findData(targetSystemKey(target)));
}

BuildRequest TDistributePage::buildRequest(PackageKind kind, const QString& target) const
{
    BuildRequest request;
    request.kind = kind;
    request.target = target;
    request.system = buildTarget();
    parsePictureLimit(MaxPictureBox->currentData().toString(), &request.maxPicture);
    request.texts = {TextUnderBitmap->text(), TextRow1->text(), TextRow2->text(), TextRow3->text(),
                     TextRow4->text()};
    return request;
}

BuildResult TDistributePage::runBuild(const BuildRequest& request)
{
    TBuildService service;
    service.onArchiveStarted = [this](int steps) { ZipProgressBar->setMaximum(steps); };
    service.onArchiveStep = [this] {
        ZipProgressBar->setValue(ZipProgressBar->value() + 1);
        Q_EMIT archiveStepped();
    };
    service.onArchiveEnded = [this] {
        ZipProgressBar->hide();
        Q_EMIT archiveEnded();
    };
    // Conversions come first and may take seconds each: each is named in
    // the progress bar and in a progress window, whose Cancel ends the build
    // and writes nothing. The window is modal, so nothing else can change the
    // design meanwhile.
    TConversionProgress conversion(this);
    const bool textVisible = ZipProgressBar->isTextVisible();
    QString shown;
    service.onConversion = [this, &conversion, &shown](const QString& step, int percent) {
        const bool goOn = conversion.update(step, percent);
        if (step != shown) {
            shown = step;
            ZipProgressBar->setTextVisible(true);
            ZipProgressBar->setFormat(step);
            Q_EMIT conversionStarted(step);
        }
        return goOn;
    };
    WizardBuild = false;
    const BuildResult result = service.build(m_model, m_designList, request);
    ZipProgressBar->resetFormat();
    ZipProgressBar->setTextVisible(textVisible);
    if (result.payloadEnd > 0)
        PayloadEnd = int(result.payloadEnd);
    return result;
}

void TDistributePage::SaveScrBtnClick()
{
    if (m_model.ConfigBitmapFile.isEmpty()) {
        warningBox(kChooseConfigBitmap);
        return;
    }
    writeDesignList(m_model, m_designList);
    if (!confirmLeftOut())
        return;
    m_saveDialog.Filter = QStringLiteral("ScreenSaver *.scr|*.scr");
    m_saveDialog.FileName = systemFilePath(QStringLiteral("*.scr"));
    if (!m_saveDialog.Execute())
        return;
    const BuildResult result =
        runBuild(buildRequest(PackageKind::Screensaver, m_saveDialog.FileName));
    reportBuild(m_saveDialog.FileName, result);
    // A cancelled build wrote nothing, as asked: nothing to say.
    if (!result.ok() && result.error != BuildError::Cancelled)
        warningBox(kUnableToWrite, result.message);
}

void TDistributePage::reportPackageFailure(const BuildResult& result)
{
    // The bar is hidden first: left showing it would suggest work going on.
    if (!result.ok())
        ZipProgressBar->hide();
    if (result.error == BuildError::Archive)
        errorBox(result.message);
    if (result.error == BuildError::Failed || result.error == BuildError::BadName)
        showErrorReport(result.message);
}

void TDistributePage::SaveZipBtnClick()
{
    if (m_model.ConfigBitmapFile.isEmpty()) {
        warningBox(kChooseConfigBitmap);
        return;
    }
    if (!confirmLeftOut())
        return;
    ZipProgressBar->setValue(0);
    ZipProgressBar->show();
    writeDesignList(m_model, m_designList);
    m_saveDialog.Filter = QStringLiteral("Zipped ScreenSaver *.zip|*.zip");
    m_saveDialog.FileName = systemFilePath(QStringLiteral("*.zip"));
    if (!m_saveDialog.Execute()) {
        ZipProgressBar->hide();
        return;
    }
    const BuildResult result = runBuild(buildRequest(PackageKind::Zip, m_saveDialog.FileName));
    reportBuild(m_saveDialog.FileName, result);
    reportPackageFailure(result);
}

void TDistributePage::SaveSetupBtnClick()
{
    if (m_model.ConfigBitmapFile.isEmpty()) {
        warningBox(kChooseConfigBitmap);
        return;
    }
    if (!confirmLeftOut())
        return;
    if (!NameForm->ShowModal())
        return;
    const QString name = NameForm->name();
    if (const BuildResult checked = TBuildService::checkSetupName(name, buildTarget());
        !checked.ok()) {
        showErrorReport(checked.message);
        return;
    }

    ZipProgressBar->setValue(0);
    ZipProgressBar->show();
    writeDesignList(m_model, m_designList);
    // A Linux desktop types a file by its name: "Setup.exe" would be offered
    // to Wine, a ".run" file is run.
    const bool forLinux = buildTarget() == TargetSystem::Linux;
    m_saveDialog.Filter = forLinux ? QStringLiteral("Setup program *.run|*.run|"
                                                    "ScreenSaver Setup Setup.exe|*.exe")
                                   : QStringLiteral("ScreenSaver Setup Setup.exe|*.exe");
    const QString proposed = forLinux ? linuxSetupFileName(name) : QStringLiteral("Setup.exe");
    m_saveDialog.FileName = systemFilePath(proposed);
    if (!m_saveDialog.Execute()) {
        ZipProgressBar->hide();
        return;
    }
    BuildRequest request = buildRequest(PackageKind::Setup, m_saveDialog.FileName);
    request.setupName = name;
    const BuildResult result = runBuild(request);
    reportBuild(m_saveDialog.FileName, result);
    reportPackageFailure(result);
}

QString TDistributePage::linuxSetupFileName(const QString& name)
{
    // The name as a file name: separators and controls become '-'.
    QString file;
    for (const QChar c : name.trimmed()) {
        const bool unsafe =
            c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
        file += unsafe ? QLatin1Char('-') : c;
    }
    if (file.isEmpty() || file.startsWith(QLatin1Char('.')))
        file.prepend(QStringLiteral("Saver"));
    return file + QStringLiteral("-setup.run");
}

void TDistributePage::PreviewBtnClick()
{
    // A plain screensaver of the design as it stands, for this system, in
    // the scratch folder: nothing is asked and nothing is saved.
    writeDesignList(m_model, m_designList);
    const QString target = scratchFilePath(QStringLiteral("preview.scr"));
    delete m_preview;
    BuildRequest request = buildRequest(PackageKind::Screensaver, target);
    request.personalised = false;
    request.system = hostTargetSystem();
    const BuildResult result = runBuild(request);
    if (!result.ok()) {
        reportBuild(target, result);
        if (result.error != BuildError::Cancelled)
            showErrorReport(result.message);
        return;
    }
    m_preview = new TSavePreview(window());
    m_preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_preview, &TSavePreview::failed, this, [this](const QString& message) {
        Q_EMIT buildReported(QStringLiteral("Preview failed: %1").arg(message));
    });
    m_preview->start(target);
}

void TDistributePage::CreateFileA(const QString& fileName, bool personalised)
{
    BuildRequest request = buildRequest(PackageKind::Screensaver, fileName);
    request.personalised = personalised || WizardBuild;
    const BuildResult result = runBuild(request);
    if (!result.ok())
        throw TError(result.message);
}

} // namespace tlm
