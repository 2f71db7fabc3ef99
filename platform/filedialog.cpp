/*
 * Runs the dialog from the current fields; cancelling leaves FileName unchanged.
 */
#include "platform/filedialog.h"

namespace tlm {

bool TFileDialog::Execute()
{
    const QString chosen = dialogs().runFileDialog({m_kind, Filter, FileName, InitialDir, Title});
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

} // namespace tlm
