#pragma once

#include "setup/xscreensaverlist.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tlm {

// The setup program's window: which screensaver, where it goes, "Install"
// and "Cancel", and afterwards what happened.
class TSetupForm : public QDialog {
    Q_OBJECT
public:
    // The package and library stay owned by the caller and must outlive the form.
    TSetupForm(const TUnzipLibrary& library, QByteArrayView archive, const TInstallPlan& plan,
               QWidget* parent = nullptr);

    // 0 installed, 1 failed, 2 nothing installed by the user's choice.
    int exitCode() const { return m_exitCode; }

    void InstallBtnClick();
    void UninstallBtnClick();
    void CancelBtnClick();

private:
    void finish(int exitCode, const QString& result);

    const TUnzipLibrary& m_library;
    QByteArrayView m_archive;
    TInstallPlan m_plan;
    int m_exitCode = 2;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_targetLabel = nullptr;
    QCheckBox* m_chkXScreenSaver = nullptr;
    QCheckBox* m_chkIdleStart = nullptr;
    QSpinBox* m_idleMinutes = nullptr;
    QPlainTextEdit* m_resultText = nullptr;
    QPushButton* m_installBtn = nullptr;
    QPushButton* m_uninstallBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};

// The whole setup program: reads the package at `packagePath` (the program's
// own file) and installs its screensaver, with the window or, with "/q" or
// "--quiet", without asking; "--uninstall NAME" removes an installed one.
// Returns the exit status.
int runSetup(int argc, char** argv, const QString& packagePath);

} // namespace tlm
