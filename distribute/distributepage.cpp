// The Distribute page: the "Config" menu personalisation and the builds of
// the screensaver files.
#include "app/configform.h"

#include "design/bmpfile.h"
#include "distribute/containerwriter.h"
#include "distribute/nameform.h"
#include "distribute/scratchfolder.h"
#include "distribute/setuppackage.h"
#include "distribute/targetsystem.h"
#include "distribute/zipmaster.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>

namespace tlm {

namespace {

// The container inside an archive takes the archive's name with ".scr" for
// ".zip". Cutting four characters off whatever was typed would turn "Pk"
// into a nameless ".scr" and "Fireworks" into "Firew.scr", so only a real
// ".zip" ending is replaced.
QString zipEntryName(const QString& archive)
{
    QString name = QFileInfo(archive).fileName();
    if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".scr");
}
const QString kUnableToWrite = QStringLiteral("Unable to write file, choose other name !!");
const QString kChooseConfigBitmap = QStringLiteral("Please choose a 'Config' bitmap !!");
constexpr int kConfigImageWidth = 279;
constexpr int kConfigImageHeight = 63;

// Removes an intermediate file when the operation that made it ends,
// however it ends.
class ScratchFile {
public:
    explicit ScratchFile(QString path)
        : m_path(std::move(path))
    {
        QFile::remove(m_path);
    }
    ~ScratchFile() { QFile::remove(m_path); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};
// The system the Distribute page builds for now.
TargetSystem buildTarget(const QComboBox* box)
{
    TargetSystem t = hostTargetSystem();
    if (!box || !parseTargetSystem(box->currentData().toString(), &t))
        return hostTargetSystem();
    return t;
}

} // namespace

void TConfigForm::buildDistributePage()
{
    ConfigGroup = new QGroupBox(QStringLiteral("Personalyze the \"Config\" menu"), DistributeTab);
    ConfigGroup->setObjectName(QStringLiteral("ConfigGroup"));
    ConfigGroup->setGeometry(8, 8, 345, 262);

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
    ConfigImage->setToolTip(QStringLiteral("Config menu Bitmap"));
    ConfigImage->setScaledContents(true);
    ConfigImage->setGeometry(frame, frame, kConfigImageWidth, kConfigImageHeight);
    ConfigImage->hide(); // the panel's text shows until a bitmap is loaded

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

    CreateFilesGroup = new QGroupBox(QStringLiteral("Create distributable files"), DistributeTab);
    CreateFilesGroup->setObjectName(QStringLiteral("CreateFilesGroup"));
    CreateFilesGroup->setGeometry(8, 278, 345, 82);
    struct BuildButton {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* hint;
        int x;
    };
    const BuildButton buttons[] = {
        {&SaveScrBtn, "SaveScrBtn", "Save as .scr", "Save as .scr screensaver file", 16},
        {&SaveZipBtn, "SaveZipBtn", "Save as .zip", "Save as compressed .zip file", 127},
        {&SaveSetupBtn, "SaveSetupBtn", "Save as Setup", "Save as setup program", 238},
    };
    for (const BuildButton& b : buttons) {
        auto* button = new QPushButton(QLatin1String(b.caption), CreateFilesGroup);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QLatin1String(b.hint));
        button->setGeometry(b.x, 20, 91, 25);
        *b.button = button;
    }
    auto* targetLabel = new QLabel(QStringLiteral("&Build for:"), CreateFilesGroup);
    targetLabel->setGeometry(16, 52, 60, 22);
    TargetSystemBox = new QComboBox(CreateFilesGroup);
    TargetSystemBox->setObjectName(QStringLiteral("TargetSystemBox"));
    TargetSystemBox->setToolTip(QStringLiteral("The system the screensaver, zip or setup "
                                               "package is built for"));
    TargetSystemBox->setGeometry(80, 52, 120, 22);
    targetLabel->setBuddy(TargetSystemBox);
    for (const TargetSystem t : {TargetSystem::Linux, TargetSystem::Windows})
        TargetSystemBox->addItem(targetSystemCaption(t), targetSystemKey(t));
    TargetSystemBox->setCurrentIndex(
        TargetSystemBox->findData(targetSystemKey(rememberedTargetSystem())));
    // Only the user's own choice is remembered (the command line sets the
    // box for one build).
    connect(TargetSystemBox, &QComboBox::activated, this, [this] {
        TargetSystem t = hostTargetSystem();
        if (parseTargetSystem(TargetSystemBox->currentData().toString(), &t))
            rememberTargetSystem(t);
    });
    onButtonClick(SaveScrBtn, this, [this] { SaveScrBtnClick(); });
    onButtonClick(SaveZipBtn, this, [this] { SaveZipBtnClick(); });
    onButtonClick(SaveSetupBtn, this, [this] { SaveSetupBtnClick(); });

    ZipMaster = new TZipMaster(this);
    ZipMaster->AddCompLevel = 9;
    ZipMaster->AddOptions = 0;
    ZipMaster->Verbose = false;
    ZipMaster->Trace = false;
    ZipMaster->OnProgress = [this](QObject* sender, int kind, const QString& name, qint64 size) {
        ZipMasterProgress(sender, kind, name, size);
    };
    NameForm = new TNameForm(this);

    LoadConfigBitmapItem = DistributeMenu->addAction(QStringLiteral("Load ConfigBitmap"), this,
                                                     handler([this] { ConfigBitmapLoadClick(); }));
    DistributeMenu->addSeparator();
    SaveScrItem = DistributeMenu->addAction(QStringLiteral("Save as .scr"), this,
                                            handler([this] { SaveScrBtnClick(); }));
    SaveZipItem = DistributeMenu->addAction(QStringLiteral("Save as .zip"), this,
                                            handler([this] { SaveZipBtnClick(); }));
    SaveSetupItem = DistributeMenu->addAction(QStringLiteral("Save as Setup"), this,
                                              handler([this] { SaveSetupBtnClick(); }));
}

void TConfigForm::ConfigBitmapLoadClick()
{
    OpenDialog.Filter = QStringLiteral("Bmp Image *.bmp|*.bmp");
    if (!OpenDialog.Execute())
        return;
    const QString path = OpenDialog.FileName;
    TBmpFile bmp;
    const QImage image = bmp.load(path) ? bmp.toImage() : QImage();
    if (image.isNull()) {
        errorBox(QStringLiteral("ImageFile of wrong type"),
                 bmp.isValid() ? QStringLiteral("%1: too large to show").arg(path)
                               : bmp.errorMessage());
        return;
    }
    ConfigImage->setPixmap(QPixmap::fromImage(image.scaled(
        kConfigImageWidth, kConfigImageHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    ConfigImage->show();
    m_model.ConfigBitmapFile = path;
}

void TConfigForm::SaveScrBtnClick()
{
    if (m_model.ConfigBitmapFile.isEmpty()) {
        warningBox(kChooseConfigBitmap);
        return;
    }
    CreateFileList();
    SaveDialog.Filter = QStringLiteral("ScreenSaver *.scr|*.scr");
    SaveDialog.FileName = systemFilePath(QStringLiteral("*.scr"));
    if (!SaveDialog.Execute())
        return;
    WizardBuild = true;
    try {
        CreateFileA(SaveDialog.FileName, WizardBuild);
    } catch (const std::exception& e) {
        warningBox(kUnableToWrite, errorMessage(e));
    }
}

void TConfigForm::ZipMasterProgress(QObject* Sender, int ProgrType, const QString& Filename,
                                    qint64 FileSize)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Filename);
    Q_UNUSED(FileSize);
    if (ProgrType == TZipMaster::ProgressUpdate)
        ZipProgressBar->setValue(ZipProgressBar->value() + 1);
    else if (ProgrType == TZipMaster::EndOfBatch)
        ZipProgressBar->hide();
}

namespace {
// Archives one intermediate container the way both packages do; the
// component shows its own failures.
void archiveContainer(TZipMaster& zip, QProgressBar& bar, const QString& container,
                      const QString& archive, int payloadEnd)
{
    zip.Load_Zip_Dll();
    zip.FSpecArgs.clear();
    zip.FSpecArgs << container;
    zip.ZipFilename = archive;
    zip.Verbose = true;
    zip.AddOptions |= TZipMaster::AddZipTime | TZipMaster::AddHiddenFiles;
    bar.setMaximum(qMax(0, int(payloadEnd / TZipMaster::kStepBytes)));
    zip.Add();
    zip.Unload_Zip_Dll();
}
} // namespace

void TConfigForm::SaveZipBtnClick()
{
    if (m_model.ConfigBitmapFile.isEmpty()) {
        warningBox(kChooseConfigBitmap);
        return;
    }
    ZipProgressBar->setValue(0);
    ZipProgressBar->show();
    try {
        CreateFileList();
        SaveDialog.Filter = QStringLiteral("Zipped ScreenSaver *.zip|*.zip");
        SaveDialog.FileName = systemFilePath(QStringLiteral("*.zip"));
        if (!SaveDialog.Execute()) {
            ZipProgressBar->hide();
            return;
        }
        const QString archive = SaveDialog.FileName;
        const QString entry = zipEntryName(archive);
        ScratchFile container(scratchFilePath(entry));
        WizardBuild = true;
        CreateFileA(container.path(), WizardBuild);
        archiveContainer(*ZipMaster, *ZipProgressBar, container.path(), archive, PayloadEnd);
    } catch (...) {
        // The error report follows; a bar left showing would suggest work going on.
        ZipProgressBar->hide();
        throw;
    }
}

void TConfigForm::SaveSetupBtnClick()
{
    if (m_model.ConfigBitmapFile.isEmpty()) {
        warningBox(kChooseConfigBitmap);
        return;
    }
    if (!NameForm->ShowModal())
        return;
    const QString name = NameForm->ScreenSaverName->text();
    if (const QString problem = fileNameProblem(name); !problem.isEmpty())
        throw TError(problem);

    ZipProgressBar->setValue(0);
    ZipProgressBar->show();
    try {
        CreateFileList();
        SaveDialog.Filter = QStringLiteral("ScreenSaver Setup Setup.exe|*.exe");
        SaveDialog.FileName = systemFilePath(QStringLiteral("Setup.exe"));
        if (!SaveDialog.Execute()) {
            ZipProgressBar->hide();
            return;
        }
        const QString target = SaveDialog.FileName;
        // Parts that cannot fit are refused before the long work, not after.
        const QString folder = installationFolder();
        const QString setupPath = setupProgramPath(buildTarget(TargetSystemBox));
        const QString libraryPath = unzipLibraryPath(buildTarget(TargetSystemBox));
        if (!folder.isEmpty())
            checkSetupParts(QFileInfo(setupPath).size(), setupPath, QFileInfo(libraryPath).size(),
                            libraryPath);
        // Both scratch files are removed first: an archive left by an
        // earlier failed operation must never reach this package.
        ScratchFile archive(scratchFilePath(QStringLiteral("temp.zip")));
        {
            ScratchFile container(scratchFilePath(name + QStringLiteral(".scr")));
            WizardBuild = true;
            CreateFileA(container.path(), WizardBuild);
            archiveContainer(*ZipMaster, *ZipProgressBar, container.path(), archive.path(),
                             PayloadEnd);
        }
        if (folder.isEmpty())
            return; // no installation recorded: no package, as when its key is missing
        const QByteArray setup = readWholeFile(setupPath);
        const QByteArray library = readWholeFile(libraryPath);
        QByteArray zipped = readWholeFile(archive.path());
        QFile::remove(archive.path());
        const QByteArray package =
            buildSetupPackage(setup, setupPath, library, libraryPath, zipped);
        zipped.clear();
        QFile setupFile(setupPath);
        writeFileAtomically(target, package, setupFile.permissions());
    } catch (...) {
        ZipProgressBar->hide();
        throw;
    }
}

void TConfigForm::CreateFileA(const QString& fileName, bool personalised)
{
    const bool wizard = personalised || WizardBuild;
    WizardBuild = false;

    ContainerSources sources;
    sources.templatePath = engineTemplatePath(buildTarget(TargetSystemBox));
    sources.scratchDirectory = scratchDirectory();
    sources.designList = m_designList;
    sources.personalised = wizard;
    sources.configBitmapFile = m_model.ConfigBitmapFile;
    sources.texts = {TextUnderBitmap->text(), TextRow1->text(), TextRow2->text(), TextRow3->text(),
                     TextRow4->text()};
    ContainerImage image = buildContainer(m_model, sources);
    PayloadEnd = int(image.payloadEnd);
    writeFileAtomically(fileName, image.bytes, image.templatePermissions);
}

} // namespace tlm
