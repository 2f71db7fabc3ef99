#pragma once

#include "platform/dialogs.h"

#include <QFileDialog>

class QMessageBox;
class QWidget;

namespace tlm {

// QMessageBox and QFileDialog: what a user at a desktop sees.
class QtDialogs : public Dialogs {
public:
    int showMessage(const MessageRequest& request) override;
    QString runFileDialog(const FileDialogRequest& request) override;
};

// The window a box or file dialog is shown over: the active one, else the
// program's visible main window, so that a box raised while another program
// was in front still opens over ours and not as a window of its own.
QWidget* dialogParent();

// The desktop's file dialog. A name with a wildcard, such as the "*.scr" a
// save dialog starts with beside the filter of the same pattern, names no
// file: accepting it closes nothing, so no file is ever named "*.scr".
class TDesktopFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override;
};

// Sets up a message box for a request: icon, title, plain text, buttons and
// the detail behind "Show Details...".
void configureMessageBox(QMessageBox& box, const MessageRequest& request);

// Sets up a file dialog for a request: kind, filter, no default extension, no
// overwrite prompt, the starting folder and the name the name field starts
// with, a wildcard name such as "*.scr" included. The filters show their
// descriptions exactly as the request gives them. A remembered name that the
// filter does not match (the last sound file when a picture is chosen) is not
// listed among the files the filter offers; a save dialog gives such a name
// the filter's extension, as when the user picks a filter, so that saving a
// design does not offer to replace the screensaver just built.
void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& request);

} // namespace tlm
