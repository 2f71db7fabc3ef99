#pragma once

#include "platform/dialogs.h"

namespace tlm {

// QMessageBox and QFileDialog: what a user at a desktop sees.
class QtDialogs : public Dialogs {
public:
    int showMessage(const MessageRequest& request) override;
    QString runFileDialog(const FileDialogRequest& request) override;
};

} // namespace tlm
