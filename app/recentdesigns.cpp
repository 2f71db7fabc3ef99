#include "app/recentdesigns.h"

#include "platform/designersettings.h"

#include <QFileInfo>

#include <optional>
#include <thread>

namespace tlm::recentdesigns {

namespace {
const QString kKey = QStringLiteral("File/RecentDesigns");

// This run's list once add() changed it, and the thread writing it (with a
// copy of its own: the list is read and changed on the main thread only).
struct Changed {
    QString settingsFile;
    std::optional<QStringList> paths;
    std::thread writer;

    ~Changed() { waitForWriter(); }
    void waitForWriter()
    {
        if (writer.joinable())
            writer.join();
    }
};

Changed& changed()
{
    static Changed c;
    return c;
}
} // namespace

QStringList list()
{
    const TDesignerSettings settings;
    // Kept for the settings file it was written to (tests change it).
    if (changed().paths && changed().settingsFile == settings.fileName())
        return *changed().paths;
    QStringList paths = settings.value(kKey).toStringList();
    paths.removeAll(QString());
    return paths.mid(0, kLimit);
}

void add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = list();
    paths.removeAll(absolute);
    paths.prepend(absolute);
    paths = paths.mid(0, kLimit);
    Changed& c = changed();
    // One write at a time, so that the last list given is the one kept.
    c.waitForWriter();
    c.settingsFile = TDesignerSettings().fileName();
    c.paths = paths;
    c.writer = std::thread([paths] { TDesignerSettings().setValue(kKey, paths); });
}

void flush()
{
    changed().waitForWriter();
}

} // namespace tlm::recentdesigns
