/*
 * Loads an HTML help file into a text browser inside a dialog and scrolls it to one section's
 * anchor, or shows a short notice when the file cannot be opened.
 */
#include "app/helpwindow.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tlm {

THelpWindow::THelpWindow(QWidget* parent)
    : QDialog(parent)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tessaloom Help"));
    resize(520, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(false);
}

void THelpWindow::showFile(const QString& path, int context)
{
    // Context 12 gives "context-12"; zero and negative numbers give "contents". It is stored
    // before the file is opened, so shownAnchor() also reports it after a failure.
    m_anchor = context > 0 ? QStringLiteral("context-%1").arg(context) : QStringLiteral("contents");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_browser->setHtml(
            QStringLiteral(
                "<h3>Help is not available</h3><p>The help file %1 cannot be opened.</p>")
                .arg(path.toHtmlEscaped()));
    } else {
        m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
        m_browser->setHtml(QString::fromUtf8(file.readAll()));
        // Has to follow setHtml(), since the anchors belong to the loaded document.
        m_browser->scrollToAnchor(m_anchor);
    }
    show();
    raise();
    activateWindow();
}

} // namespace tlm
