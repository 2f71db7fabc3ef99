// The Distribute page: the "Config" menu personalisation and the builds of
// the screensaver files.
#include "distribute/distributepage.h"

#include "design/designlistwriter.h"
#include "design/designsummary.h"
#include "design/picturefile.h"
#include "distribute/buildservice.h"
#include "distribute/configbitmap.h"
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
    // The picture is also the parent, so the filter is deleted along with it and needs no other
    // owner.
    explicit PictureHintOverPanel(QWidget* picture)
        : QObject(picture)
        , m_picture(picture)
    {
    }

protected:
    // Returning false lets the panel handle the event as usual; true ends it here, once the hint
    // has been shown.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || m_picture->isVisible())
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        // The picture is a child of the panel, so its geometry is in panel coordinates, the same
        // as the position in an event sent to the panel. No mapping is needed.
        const QRect place = m_picture->geometry();
        if (!place.contains(help->pos()))
            return false;
        // The rectangle is read in the coordinates of the widget passed with it, and Qt takes the
        // hint away once the pointer leaves it.
        QToolTip::showText(help->globalPos(), m_picture->toolTip(), qobject_cast<QWidget*>(watched),
                           place);
        return true;
    }

private:
    QWidget* m_picture;
};

// Whether the personalised builds of these buttons have their "Config"
// bitmap, as the build service asks; says what to do when not.
bool configBitmapChosen(const TDesignModel& model)
{
    const BuildResult checked = TBuildService::checkConfigBitmap(model, BuildRequest());
    if (!checked.ok())
        warningBox(checked.message);
    return checked.ok();
}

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
    , m_zipProgressBar(progressBar)
{
    setObjectName(QStringLiteral("DistributeTab"));
    buildPage();
}

void TDistributePage::buildPage()
{
    m_configGroup = new QGroupBox(QStringLiteral("Personalyze the \"Config\" menu"), this);
    m_configGroup->setObjectName(QStringLiteral("ConfigGroup"));
    m_configGroup->setGeometry(8, 8, 345, 258);

    m_configImagePanel = new QLabel(QStringLiteral("No Bitmap Selected....."), m_configGroup);
    m_configImagePanel->setObjectName(QStringLiteral("ConfigImagePanel"));
    // A styled frame: the plain sunken panel loses its light edges on the
    // light group background and looks open on the right and at the bottom.
    m_configImagePanel->setFrameShape(QFrame::StyledPanel);
    m_configImagePanel->setFrameShadow(QFrame::Sunken);
    m_configImagePanel->setAlignment(Qt::AlignCenter);
    // The picture sits inside the frame, however wide the style draws it.
    const int frame = m_configImagePanel->frameWidth();
    const int panelWidth = kConfigImageWidth + 2 * frame;
    const int panelLeft = (m_configGroup->width() - panelWidth) / 2;
    m_configImagePanel->setGeometry(panelLeft, 20, panelWidth, kConfigImageHeight + 2 * frame);

    m_configImage = new QLabel(m_configImagePanel);
    m_configImage->setObjectName(QStringLiteral("ConfigImage"));
    m_configImage->setToolTip(kConfigImageHint);
    m_configImage->setScaledContents(true);
    m_configImage->setGeometry(frame, frame, kConfigImageWidth, kConfigImageHeight);
    m_configImage->hide(); // the panel's text shows until a bitmap is loaded
    m_configImagePanel->installEventFilter(new PictureHintOverPanel(m_configImage));

    m_configBitmapLoad =
        new QPushButton(QStringLiteral("&Load BitMap Width 279, Height 63"), m_configGroup);
    m_configBitmapLoad->setObjectName(QStringLiteral("ConfigBitmapLoad"));
    m_configBitmapLoad->setToolTip(QStringLiteral("Load the config menu bitmap"));
    m_configBitmapLoad->setGeometry(
        panelLeft, m_configImagePanel->y() + m_configImagePanel->height() + 7, panelWidth, 25);
    onButtonClick(m_configBitmapLoad, this, [this] { ConfigBitmapLoadClick(); });

    struct TextRow {
        QLineEdit** edit;
        const char* name;
        const char* label;
        const char* hint;
    };
    const TextRow rows[] = {
        {&m_textUnderBitmap, "TextUnderBitmap", "Text under Bitmap ....... ",
         "The text thats visible under the bitmap"},
        {&m_textRow1, "TextRow1", "Text Row 1 .................", "TextRow 1"},
        {&m_textRow2, "TextRow2", "Text Row 2 .................", "TextRow 2"},
        {&m_textRow3, "TextRow3", "Text Row 3 .................", "TextRow 3"},
        {&m_textRow4, "TextRow4", "Text Row 4 .................", "TextRow 4"},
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
        auto* label = new QLabel(QLatin1String(row.label), m_configGroup);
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
        auto* edit = new QLineEdit(m_configGroup);
        edit->setObjectName(QLatin1String(row.name));
        edit->setToolTip(QLatin1String(row.hint));
        edit->setGeometry(editLeft, y, qMax(kEditRight - editLeft, 120), kRowHeight);
        labels[i]->setBuddy(edit);
        *row.edit = edit;
        y += 26;
    }
    restoreConfigMenu();

    m_createFilesGroup = new QGroupBox(QStringLiteral("Create distributable files"), this);
    m_createFilesGroup->setObjectName(QStringLiteral("CreateFilesGroup"));
    m_createFilesGroup->setGeometry(8, 267, 345, 85);
    // What the saver will show, so that a logo or clip the screensaver type
    // leaves out is seen before a build.
    m_summary = new QLabel(m_createFilesGroup);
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
        {&m_saveScrBtn, "SaveScrBtn", "Save as .scr", "Save as .scr screensaver file", 12},
        {&m_saveZipBtn, "SaveZipBtn", "Save as .zip", "Save as compressed .zip file", 93},
        {&m_saveSetupBtn, "SaveSetupBtn", "Save as Setup", "Save as setup program", 174},
        {&m_previewBtn, "PreviewBtn", "Pre&view",
         "Play the design in a window of the screen's size; a key closes it", 255},
    };
    for (const BuildButton& b : buttons) {
        auto* button = new QPushButton(QLatin1String(b.caption), m_createFilesGroup);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QLatin1String(b.hint));
        button->setGeometry(b.x, 33, 78, 23);
        *b.button = button;
    }
    onButtonClick(m_previewBtn, this, [this] { PreviewBtnClick(); });
    m_targetSystemBox = labelledComboBox(
        m_createFilesGroup, QStringLiteral("&Build for:"), QRect(16, 59, 60, 22), "TargetSystemBox",
        QStringLiteral("The system the screensaver, zip or setup package is built for"),
        QRect(80, 59, 120, 22));
    for (const TargetSystem t : {TargetSystem::Linux, TargetSystem::Windows})
        m_targetSystemBox->addItem(targetSystemCaption(t), targetSystemKey(t));
    setBuildTarget(rememberedTargetSystem());
    // Only the user's own choice is remembered.
    connect(m_targetSystemBox, &QComboBox::activated, this,
            [this] { rememberTargetSystem(buildTarget()); });
    m_maxPictureBox = labelledComboBox(
        m_createFilesGroup, QStringLiteral("&Pictures:"), QRect(208, 59, 50, 22), "MaxPictureBox",
        QStringLiteral("The largest picture stored; larger ones, and "
                       "kinds the system does not show, are converted"),
        QRect(258, 59, 80, 22));
    m_maxPictureBox->addItem(QStringLiteral("3840 x 2160"), QStringLiteral("3840x2160"));
    m_maxPictureBox->addItem(QStringLiteral("1920 x 1080"), QStringLiteral("1920x1080"));
    m_maxPictureBox->addItem(QStringLiteral("Original"), QStringLiteral("original"));
    onButtonClick(m_saveScrBtn, this, [this] { SaveScrBtnClick(); });
    onButtonClick(m_saveZipBtn, this, [this] { SaveZipBtnClick(); });
    onButtonClick(m_saveSetupBtn, this, [this] { SaveSetupBtnClick(); });

    m_nameForm = new TNameForm(this);

    m_menu
        ->addAction(QStringLiteral("Load ConfigBitmap"), this,
                    handler([this] { ConfigBitmapLoadClick(); }))
        ->setObjectName(QStringLiteral("LoadConfigBitmapItem"));
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Save as .scr"), this, handler([this] { SaveScrBtnClick(); }))
        ->setObjectName(QStringLiteral("SaveScrItem"));
    m_menu->addAction(QStringLiteral("Save as .zip"), this, handler([this] { SaveZipBtnClick(); }))
        ->setObjectName(QStringLiteral("SaveZipItem"));
    m_menu
        ->addAction(QStringLiteral("Save as Setup"), this, handler([this] { SaveSetupBtnClick(); }))
        ->setObjectName(QStringLiteral("SaveSetupItem"));
}

void TDistributePage::ConfigBitmapLoadClick()
{
    m_openDialog.Filter = pictureOpenFilter();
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
    m_configImage->setPixmap(QPixmap::fromImage(bitmap.image.scaled(
        kConfigImageWidth, kConfigImageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_configImage->show();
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
    return {m_textUnderBitmap, m_textRow1, m_textRow2, m_textRow3, m_textRow4};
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
    return parseTargetSystem(m_targetSystemBox->currentData().toString(), &t) ? t
                                                                              : hostTargetSystem();
}

void TDistributePage::setBuildTarget(TargetSystem target)
{
    m_targetSystemBox->setCurrentIndex(m_targetSystemBox->findData(targetSystemKey(target)));
}

BuildRequest TDistributePage::buildRequest(PackageKind kind, const QString& target) const
{
    BuildRequest request;
    request.kind = kind;
    request.target = target;
    request.system = buildTarget();
    parsePictureLimit(m_maxPictureBox->currentData().toString(), &request.maxPicture);
    request.texts = {m_textUnderBitmap->text(), m_textRow1->text(), m_textRow2->text(),
                     m_textRow3->text(), m_textRow4->text()};
    return request;
}

BuildResult TDistributePage::runBuild(const BuildRequest& request)
{
    TBuildService service;
    service.onArchiveStarted = [this](int steps) { m_zipProgressBar->setMaximum(steps); };
    service.onArchiveStep = [this] {
        m_zipProgressBar->setValue(m_zipProgressBar->value() + 1);
        Q_EMIT archiveStepped();
    };
    service.onArchiveEnded = [this] {
        m_zipProgressBar->hide();
        Q_EMIT archiveEnded();
    };
    // Conversions come first and may take seconds each: each is named in
    // the progress bar and in a progress window, whose Cancel ends the build
    // and writes nothing. The window is modal, so nothing else can change the
    // design meanwhile.
    TConversionProgress conversion(this);
    const bool textVisible = m_zipProgressBar->isTextVisible();
    QString shown;
    service.onConversion = [this, &conversion, &shown](const QString& step, int percent) {
        const bool goOn = conversion.update(step, percent);
        if (step != shown) {
            shown = step;
            m_zipProgressBar->setTextVisible(true);
            m_zipProgressBar->setFormat(step);
            Q_EMIT conversionStarted(step);
        }
        return goOn;
    };
    WizardBuild = false;
    const BuildResult result = service.build(m_model, m_designList, request);
    m_zipProgressBar->resetFormat();
    m_zipProgressBar->setTextVisible(textVisible);
    if (result.payloadEnd > 0)
        PayloadEnd = int(result.payloadEnd);
    return result;
}

void TDistributePage::SaveScrBtnClick()
{
    if (!configBitmapChosen(m_model))
        return;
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
        warningBox(BuildResult::failedScrCaption(), result.message);
}

void TDistributePage::reportPackageFailure(const BuildResult& result)
{
    // The bar is hidden first: left showing it would suggest work going on.
    if (!result.ok())
        m_zipProgressBar->hide();
    if (result.error == BuildError::Archive)
        errorBox(result.message);
    if (result.error == BuildError::Failed || result.error == BuildError::BadName)
        showErrorReport(result.message);
}

void TDistributePage::SaveZipBtnClick()
{
    if (!configBitmapChosen(m_model))
        return;
    if (!confirmLeftOut())
        return;
    m_zipProgressBar->setValue(0);
    m_zipProgressBar->show();
    writeDesignList(m_model, m_designList);
    m_saveDialog.Filter = QStringLiteral("Zipped ScreenSaver *.zip|*.zip");
    m_saveDialog.FileName = systemFilePath(QStringLiteral("*.zip"));
    if (!m_saveDialog.Execute()) {
        m_zipProgressBar->hide();
        return;
    }
    const BuildResult result = runBuild(buildRequest(PackageKind::Zip, m_saveDialog.FileName));
    reportBuild(m_saveDialog.FileName, result);
    reportPackageFailure(result);
}

void TDistributePage::SaveSetupBtnClick()
{
    if (!configBitmapChosen(m_model))
        return;
    if (!confirmLeftOut())
        return;
    if (!m_nameForm->ShowModal())
        return;
    const QString name = m_nameForm->name();
    if (const BuildResult checked = TBuildService::checkSetupName(name, buildTarget());
        !checked.ok()) {
        showErrorReport(checked.message);
        return;
    }

    m_zipProgressBar->setValue(0);
    m_zipProgressBar->show();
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
        m_zipProgressBar->hide();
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

// The design list is used as it is, unlike in the save methods, and failures are raised instead of
// shown, so the caller decides how to report them.
void TDistributePage::CreateFileA(const QString& fileName, bool personalised)
{
    BuildRequest request = buildRequest(PackageKind::Screensaver, fileName);
    // Has to come before runBuild, which clears WizardBuild. With personalised false and
    // WizardBuild true, this build is personalised and the next one is not, unless asked for
    // again.
    request.personalised = personalised || WizardBuild;
    const BuildResult result = runBuild(request);
    if (!result.ok())
        throw TError(result.message);
}

} // namespace tlm
