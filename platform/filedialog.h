#pragma once

#include "platform/dialogs.h"

namespace tlm {

// One shared open or save dialog, as the main window owns them: each command
// sets Filter (and maybe FileName or InitialDir) and calls Execute(). The
// chosen path stays in FileName, so the next run starts with it.
class TFileDialog {
public:
    explicit TFileDialog(FileDialogKind kind)
        : m_kind(kind)
    {
    }

    QString Filter;
    QString FileName;
    QString InitialDir;
    QString Title;

    // true when the user chose a file; FileName then holds it exactly.
    bool Execute();

private:
    FileDialogKind m_kind;
};

} // namespace tlm
