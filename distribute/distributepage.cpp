// The Distribute page: the "Config" menu personalisation and the builds of
// the screensaver files.
#include "app/configform.h"

#include "design/bmpfile.h"
#include "distribute/containerwriter.h"
#include "distribute/scratchfolder.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "platform/systemdir.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>

namespace tlm {

namespace {
const QString kUnableToWrite = QStringLiteral("Unable to write file, choose other name !!");
const QString kChooseConfigBitmap = QStringLiteral("Please choose a 'Config' bitmap !!");
constexpr int kConfigImageWidth = 279;
constexpr int kConfigImageHeight = 63;
} // namespace

void TConfigForm::buildDistributePage() {
    ConfigGroup = new QGroupBox(QStringLiteral("Personalyze the \"Config\" menu"), DistributeTab);
    ConfigGroup->setObjectName(QStringLiteral("ConfigGroup"));
    ConfigGroup->setGeometry(8, 8, 345, 262);

    ConfigImagePanel = new QLabel(QStringLiteral("No Bitmap Selected....."), ConfigGroup);
    ConfigImagePanel->setObjectName(QStringLiteral("ConfigImagePanel"));
    ConfigImagePanel->setFrameShape(QFrame::Panel);
    ConfigImagePanel->setFrameShadow(QFrame::Sunken);
    ConfigImagePanel->setAlignment(Qt::AlignCenter);
    ConfigImagePanel->setGeometry(32, 20, kConfigImageWidth + 2, kConfigImageHeight + 2);

    ConfigImage = new QLabel(ConfigImagePanel);
    ConfigImage->setObjectName(QStringLiteral("ConfigImage"));
    ConfigImage->setToolTip(QStringLiteral("Config menu Bitmap"));
    ConfigImage->setScaledContents(true);
    ConfigImage->setGeometry(1, 1, kConfigImageWidth, kConfigImageHeight);
    ConfigImage->hide(); // the panel's text shows until a bitmap is loaded

    ConfigBitmapLoad =
        new QPushButton(QStringLiteral("&Load BitMap Width 279, Height 63"), ConfigGroup);
    ConfigBitmapLoad->setObjectName(QStringLiteral("ConfigBitmapLoad"));
    ConfigBitmapLoad->setToolTip(QStringLiteral("Load the config menu bitmap"));
    ConfigBitmapLoad->setGeometry(32, 92, kConfigImageWidth + 2, 25);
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
    int y = 128;
    for (const TextRow& row : rows) {
        auto* label = new QLabel(QLatin1String(row.label), ConfigGroup);
        label->setObjectName(QLatin1String(row.name) + QStringLiteral("Label"));
        label->setGeometry(12, y + 3, 130, 16);
        auto* edit = new QLineEdit(ConfigGroup);
        edit->setObjectName(QLatin1String(row.name));
        edit->setToolTip(QLatin1String(row.hint));
        edit->setGeometry(144, y, 188, 21);
        label->setBuddy(edit);
        *row.edit = edit;
        y += 26;
    }

    CreateFilesGroup = new QGroupBox(QStringLiteral("Create distributable files"), DistributeTab);
    CreateFilesGroup->setObjectName(QStringLiteral("CreateFilesGroup"));
    CreateFilesGroup->setGeometry(8, 278, 345, 64);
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
        button->setGeometry(b.x, 24, 91, 25);
        *b.button = button;
    }
    onButtonClick(SaveScrBtn, this, [this] { SaveScrBtnClick(); });

    LoadConfigBitmapItem = DistributeMenu->addAction(QStringLiteral("Load ConfigBitmap"), this,
                                                     handler([this] { ConfigBitmapLoadClick(); }));
    DistributeMenu->addSeparator();
    SaveScrItem = DistributeMenu->addAction(QStringLiteral("Save as .scr"), this,
                                            handler([this] { SaveScrBtnClick(); }));
    SaveZipItem = DistributeMenu->addAction(QStringLiteral("Save as .zip"));
    SaveSetupItem = DistributeMenu->addAction(QStringLiteral("Save as Setup"));
}

void TConfigForm::ConfigBitmapLoadClick() {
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

void TConfigForm::SaveScrBtnClick() {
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

void TConfigForm::CreateFileA(const QString& fileName, bool personalised) {
    const bool wizard = personalised || WizardBuild;
    WizardBuild = false;

    ContainerSources sources;
    sources.templatePath = systemFilePath(QStringLiteral("entlm.dll"));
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
