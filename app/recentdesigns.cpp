#include "app/recentdesigns.h"

#include "platform/designersettings.h"

#include <QFileInfo>

namespace tlm::recentdesigns {

namespace {
const QString kKey = QStringLiteral("File/RecentDesigns");
}

QStringList list()
{
    QStringList paths = TDesignerSettings().value(kKey).toStringList();
    paths.removeAll(QString());
    return paths.mid(0, kLimit);
}

void add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = list();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    TDesignerSettings().setValue(kKey, paths.mid(0, kLimit));
}

} // namespace tlm::recentdesigns
