#include "platform/filedialog.h"

#include "platform/designersettings.h"

#include <QDir>
#include <QFileInfo>

namespace tlm {

namespace {
// The kind of file a filter is for: the suffix of its first pattern
// ("ScreenSaver *.scr|*.scr" is "scr"), so that each kind keeps its folder.
QString fileKind(FileDialogKind kind, const QString& filter)
{
    if (kind == FileDialogKind::Folder)
        return QStringLiteral("folder");
    const QStringList parts = filter.split(QLatin1Char('|'));
    const QString patterns = parts.value(1, parts.value(0));
    const QString first = patterns.split(QLatin1Char(';')).value(0).trimmed();
    const int dot = first.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? first.mid(dot + 1).toLower() : QString();
}

QString folderKey(const QString& kind)
{
    return QStringLiteral("Folders/") + kind;
}
} // namespace

QString TFileDialog::rememberedFolder(FileDialogKind kind, const QString& filter)
{
    const QString key = fileKind(kind, filter);
    if (key.isEmpty())
        return {};
    const QString folder = TDesignerSettings().value(folderKey(key)).toString();
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

bool TFileDialog::Execute()
{
    // A dialog starts where the user last chose a file of its kind, unless
    // the command names a folder itself.
    const QString start = InitialDir.isEmpty() ? rememberedFolder(m_kind, Filter) : InitialDir;
    const QString chosen = dialogs().runFileDialog({m_kind, Filter, FileName, start, Title});
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    const QString key = fileKind(m_kind, Filter);
    if (!key.isEmpty()) {
        const QFileInfo info(chosen);
        TDesignerSettings().setValue(folderKey(key), m_kind == FileDialogKind::Folder
                                                         ? info.absoluteFilePath()
                                                         : info.absolutePath());
    }
    return true;
}

} // namespace tlm
