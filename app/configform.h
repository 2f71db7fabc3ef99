#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "design/designopening.h"
#include "platform/filedialog.h"
#include "platform/video/videodecoder.h"

#include <QMainWindow>

#include <functional>

class QMenu;
class QProgressBar;
class QTabWidget;

namespace tlm {

class TAudioPage;
class TBackgroundPage;
class TDistributePage;
class TEffectsPage;
class TFilePage;
class THelpWindow;
class TImagePage;
class TInformationPage;
class TVideoPage;

// The main window: the tabbed editor of one design. It owns the design, its
// design list, the menus and the pages; each page owns its controls and
// handlers, and the window wires them together (menus to page slots, page
// changes to the File page's listing) and runs start-up, help and exit.
class TConfigForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TConfigForm(QWidget* parent = nullptr);
    ~TConfigForm() override;

    TDesignModel& model() { return m_model; }
    const TDesignModel& model() const { return m_model; }
    TDesignList& designList() { return m_designList; }

    TVideoPage* videoPage() const { return m_videoPage; }
    TAudioPage* audioPage() const { return m_audioPage; }
    TImagePage* imagePage() const { return m_imagePage; }
    TBackgroundPage* backgroundPage() const { return m_backgroundPage; }
    TEffectsPage* effectsPage() const { return m_effectsPage; }
    TDistributePage* distributePage() const { return m_distributePage; }
    TFilePage* filePage() const { return m_filePage; }
    TInformationPage* infoPage() const { return m_infoPage; }

    // ---- Start-up and shell (app/configform.cpp) ----
    // Runs once, on the first showing; callable directly when the window is
    // never shown (tests).
    void FormShow();
    // FormShow's work that does not touch the working copy.
    void prepareDesignList();
    bool formShown() const { return m_formShown; }
    void BtnHelpInfoClick();
    void BtnAboutClick();
    // Opens the help window at the section of a page's help context (0: contents).
    void showHelp(int context);
    int helpContextOfCurrentPage() const;
    QString helpFile() const { return m_helpFile; }

    // ---- Leaving the program (app/exitcommands.cpp) ----
    void BtnSaveExitClick();
    void BtnExitClick();
    void FormDestroy();
    // Set by the exit commands; the program's main() ends the loop on it.
    bool quitRequested() const { return m_quitRequested; }

    // ---- Design list writer and reader (app/designio.cpp) ----
    void CreateFileList();
    // Reads the design list into the model, then hands the design to the pages.
    void OnInitialize();
    // Opens a design file as "&Load" does once the dialog has answered.
    void openDesignFile(const QString& path);
    // Opens a design chosen from "&Recent Designs", dropped on the window or
    // named on the command line, as "&Load" opens the file its dialog chose.
    void openDesignFromDesktop(const QString& path);
    // Where the pages' controls stand, which opening a design starts from.
    OpeningControls openingControls() const;
    // Where opening a design looks first for its clip, opened ahead of the
    // check: `take` hands over the decoder (true), raises the failure the
    // clip opened with, or returns false for a clip it does not hold.
    void setClipOpenedAhead(std::function<bool(const QString&, TVideoDecoder&)> take)
    {
        m_clipOpenedAhead = std::move(take);
    }
    // Leaves FormShow to the caller rather than the first showing: the
    // program runs it once the window has first been drawn, so that the
    // working copy's files are checked after the window shows.
    void deferFormShow() { m_formShowDeferred = true; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Writes the working copy, closes the video preview and asks the event
    // loop to end.
    void leaveProgram();
    void buildMenus();
    void fillRecentMenu();
    void buildFrame();
    void buildPages();

    TDesignModel m_model;
    TDesignList m_designList;
    // Shared by the pages' commands, so that each starts from the file the
    // last one chose ("&Load" and "S&ave" among them).
    TFileDialog m_openDialog{FileDialogKind::Open};
    TFileDialog m_saveDialog{FileDialogKind::Save};
    THelpWindow* m_helpWindow = nullptr;
    QString m_helpFile;
    bool m_formShown = false;
    bool m_formShowDeferred = false;
    bool m_quitRequested = false;
    std::function<bool(const QString&, TVideoDecoder&)> m_clipOpenedAhead;

    TVideoPage* m_videoPage = nullptr;
    TAudioPage* m_audioPage = nullptr;
    TImagePage* m_imagePage = nullptr;
    TBackgroundPage* m_backgroundPage = nullptr;
    TEffectsPage* m_effectsPage = nullptr;
    TDistributePage* m_distributePage = nullptr;
    TFilePage* m_filePage = nullptr;
    TInformationPage* m_infoPage = nullptr;

    // Tests find the window's controls by object name: each of these by its
    // name capitalised, without m_ ("PageControl", "RecentMenu"), and
    // "BtnSaveExit", "BtnExit", "FileMenu" and "HelpMenu", kept by none.
    QTabWidget* m_pageControl = nullptr;
    QProgressBar* m_zipProgressBar = nullptr;
    // The designs last opened or saved, filled as it opens.
    QMenu* m_recentMenu = nullptr;
    // Each page fills its own.
    QMenu* m_audioMenu = nullptr;
    QMenu* m_videoMenu = nullptr;
    QMenu* m_imageMenu = nullptr;
    QMenu* m_backgroundMenu = nullptr;
    QMenu* m_distributeMenu = nullptr;
};

} // namespace tlm
