#pragma once

#include <QStringList>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

namespace tlm {

// The local files a drag carries, in the order they were dragged.
QStringList droppedFiles(const QMimeData* mime);
// The first design list (".tlm") among `files`, or empty.
QString firstDesignFile(const QStringList& files);
// Accepts a drag that carries local files and no design list (which the
// main window opens); true when it did.
bool acceptFileDrag(QDragEnterEvent* event);
// The files of a drop, the drop accepted when there are any.
QStringList takeDroppedFiles(QDropEvent* event);

// Compares file names as a file manager orders them: case aside, runs of
// digits as numbers ("photo2" before "photo10").
int naturalCompare(const QString& a, const QString& b);

// The files in `folder` whose suffix is one of `suffixes` (lower case, no
// dot; any case in the names), in name order.
QStringList folderFiles(const QString& folder, const QStringList& suffixes);
// Asks for a folder (titled `title`) and returns its files as folderFiles()
// does; empty when cancelled.
QStringList chooseFolderFiles(const QString& title, const QStringList& suffixes);

} // namespace tlm
