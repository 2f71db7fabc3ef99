#pragma once

#include "platform/dialogs.h"

namespace tlm {

// One shared open or save dialog, as the main window owns them: each command
// sets Filter (and maybe FileName or InitialDir) and calls Execute(). The
// chosen path stays in FileName, so the next run starts with it; each kind of
// file (by the filter's first suffix) starts in the folder last used for it.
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
    // The folder last chosen from for files of the filter's kind (in the
    // settings), or empty.
    static QString rememberedFolder(FileDialogKind kind, const QString& filter);

private:
    FileDialogKind m_kind;
};

} // namespace tlm
