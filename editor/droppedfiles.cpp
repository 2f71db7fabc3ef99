#include "editor/droppedfiles.h"

#include "platform/filedialog.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace tlm {

QStringList droppedFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

QString firstDesignFile(const QStringList& files)
{
    for (const QString& file : files) {
        if (QFileInfo(file).suffix().compare(QLatin1String("tlm"), Qt::CaseInsensitive) == 0)
            return file;
    }
    return {};
}

bool acceptFileDrag(QDragEnterEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty() || !firstDesignFile(files).isEmpty()) {
        // Left to the window behind the page.
        event->ignore();
        return false;
    }
    event->acceptProposedAction();
    return true;
}

QStringList takeDroppedFiles(QDropEvent* event)
{
    QStringList files = droppedFiles(event->mimeData());
    if (!firstDesignFile(files).isEmpty())
        files.clear();
    if (files.isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
    return files;
}

int naturalCompare(const QString& a, const QString& b)
{
    int i = 0;
    int j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Runs of digits compare as numbers: leading zeros skipped, then
            // the longer run is the larger number, then digit by digit.
            const int startA = i;
            const int startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            QStringView runA = QStringView(a).mid(startA, i - startA);
            QStringView runB = QStringView(b).mid(startB, j - startB);
            while (runA.size() > 1 && runA.front() == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == QLatin1Char('0'))
                runB = runB.mid(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int c = runA.compare(runB); c != 0)
                return c;
            continue;
        }
        const int c = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive);
        if (c != 0)
            return c;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return QString::compare(a, b);
}

QStringList folderFiles(const QString& folder, const QStringList& suffixes)
{
    QStringList files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable);
    for (const QFileInfo& entry : entries) {
        if (suffixes.contains(entry.suffix().toLower()))
            files << entry.absoluteFilePath();
    }
    // Name order as a file manager shows it: "photo2" before "photo10".
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return naturalCompare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return files;
}

QStringList chooseFolderFiles(const QString& title, const QStringList& suffixes)
{
    TFileDialog folder(FileDialogKind::Folder);
    folder.Title = title;
    return folder.Execute() ? folderFiles(folder.FileName, suffixes) : QStringList();
}

} // namespace tlm
