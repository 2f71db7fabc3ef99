#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "distribute/savepreview.h"
#include "distribute/targetsystem.h"
#include "platform/filedialog.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace tlm {

class TNameForm;
struct BuildRequest;
struct BuildResult;
struct ConfigBitmap;
enum class PackageKind;

// The Distribute page: the "Config" menu personalisation and the builds of
// the screensaver files, made by the build service.
class TDistributePage : public QWidget {
    Q_OBJECT
public:
    // `progressBar` is the main window's, below the pages.
    TDistributePage(TDesignModel& model, TDesignList& designList, TFileDialog& openDialog,
                    TFileDialog& saveDialog, QMenu* menu, QProgressBar* progressBar,
                    QWidget* parent = nullptr);

    // Builds the container for the current design and the current design
    // list (callers rebuild it first) at `fileName` through the build
    // service. The build is personalised when `personalised` or WizardBuild
    // is set; WizardBuild is cleared first, whatever happens later. Raises on
    // failure and then leaves no file behind (an existing target stays as it
    // was). Sets PayloadEnd.
    void CreateFileA(const QString& fileName, bool personalised);
    // A build of the current design with the page's texts.
    BuildRequest buildRequest(PackageKind kind, const QString& target) const;
    // Runs the build service with the main window's progress bar; clears WizardBuild and sets
    // PayloadEnd. While pictures are converted a window-modal progress window
    // ("ConversionProgress") names each and offers to cancel the build.
    BuildResult runBuild(const BuildRequest& request);
    void ConfigBitmapLoadClick();
    // The line of what the saver will show, as it stands now.
    QString summaryText() const;
    void refreshSummary();
    // The setup program's proposed name for Linux: "My Saver-setup.run".
    static QString linuxSetupFileName(const QString& name);
    void SaveScrBtnClick();
    void SaveZipBtnClick();
    void SaveSetupBtnClick();
    // "Pre&view": the design built for this system, playing in a window of
    // the screen's size (preview()) until a key closes it.
    void PreviewBtnClick();
    TSavePreview* preview() const { return m_preview; }
    bool WizardBuild = false;
    int PayloadEnd = 0;
    // "Build for": the system the three buttons build for; a choice made
    // here is remembered between runs.
    TargetSystem buildTarget() const;
    // The largest picture a build stores (3840 x 2160 at first).
    // For one build (the command line): not remembered.
    void setBuildTarget(TargetSystem target);

Q_SIGNALS:
    // One step of an archive written (32 KiB of its files read), and its end.
    void archiveStepped();
    void archiveEnded();
    // A conversion starts ("Converting beach.heic"), shown in the progress.
    void conversionStarted(const QString& message);
    // A build from one of the page's commands ended: the file written and
    // its size, or why nothing was ("Wrote /home/u/Saver.scr (1.2 MiB)").
    void buildReported(const QString& line);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPage();
    void restoreConfigMenu();
    void showConfigBitmap(const ConfigBitmap& bitmap);
    QList<QLineEdit*> configTextEdits() const;
    // Asks once whether to go on when the screensaver type leaves out a
    // loaded logo or clip; true to build.
    bool confirmLeftOut();
    void reportBuild(const QString& target, const BuildResult& result);
    void reportPackageFailure(const BuildResult& result);

    TDesignModel& m_model;
    TDesignList& m_designList;
    TFileDialog& m_openDialog;
    TFileDialog& m_saveDialog;
    QMenu* m_menu;
    QProgressBar* m_zipProgressBar;
    QLabel* m_summary = nullptr;
    QPointer<TSavePreview> m_preview;
    TNameForm* m_nameForm = nullptr;
    QGroupBox* m_configGroup = nullptr;
    QLabel* m_configImagePanel = nullptr; // "No Bitmap Selected....." behind the picture
    QLabel* m_configImage = nullptr;
    QPushButton* m_configBitmapLoad = nullptr;
    QLineEdit* m_textUnderBitmap = nullptr;
    QLineEdit* m_textRow1 = nullptr;
    QLineEdit* m_textRow2 = nullptr;
    QLineEdit* m_textRow3 = nullptr;
    QLineEdit* m_textRow4 = nullptr;
    QGroupBox* m_createFilesGroup = nullptr;
    QPushButton* m_saveScrBtn = nullptr;
    QPushButton* m_saveZipBtn = nullptr;
    QPushButton* m_saveSetupBtn = nullptr;
    QPushButton* m_previewBtn = nullptr;
    QComboBox* m_targetSystemBox = nullptr;
    QComboBox* m_maxPictureBox = nullptr;
};

} // namespace tlm
