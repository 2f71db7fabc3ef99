#pragma once

#include "platform/dialogs.h"

namespace tlm {

// For runs without a window: each box is printed to standard error as
// "TITLE: TEXT" (and its detail on the next line); questions are answered No.
// File dialogs answer with the path set beforehand, once, then cancel.
class ConsoleDialogs : public Dialogs {
public:
    int showMessage(const MessageRequest& request) override;
    QString runFileDialog(const FileDialogRequest& request) override;

    void setNextFile(const QString& path) { m_nextFile = path; }
    int messageCount() const { return m_count; }

private:
    QString m_nextFile;
    int m_count = 0;
};

} // namespace tlm
