#pragma once

#include <QDialog>

class QTextBrowser;

namespace tlm {

// Our help viewer: the help file is an HTML document whose sections carry
// anchors "context-N" for the pages' help context numbers.
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Shows `path` at the section of `context`, or at its contents for 0.
    void showFile(const QString& path, int context);
    QTextBrowser* browser() const { return m_browser; }
    QString shownAnchor() const { return m_anchor; }

private:
    QTextBrowser* m_browser;
    QString m_anchor;
};

} // namespace tlm
