#include "platform/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>

namespace tlm {

namespace {
QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QWidget* dialogParent()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // Nothing of ours is active (the user was in another program while a
    // build ran): the box still belongs to the program's window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    // With no main window on screen the dialog has no parent and stands on its own.
    return nullptr;
}

namespace {
struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
};
// A button needs a row here both to be shown and to be recognised as the answer.
const ButtonMap kButtons[] = {{MsgButton::Ok, QMessageBox::Ok},
                              {MsgButton::Yes, QMessageBox::Yes},
                              {MsgButton::No, QMessageBox::No},
                              {MsgButton::Cancel, QMessageBox::Cancel}};
} // namespace

void configureMessageBox(QMessageBox& box, const MessageRequest& request)
{
    box.setIcon(qtIcon(request.icon));
    box.setWindowTitle(request.title);
    // Messages carry paths and file names: a name such as "<b>x</b>.bmp" is
    // shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    // `buttons` is a bit mask, so Yes | No adds two buttons. Qt arranges them by the platform's
    // conventions, not in table order.
    for (const ButtonMap& m : kButtons)
        if (request.buttons & m.ours)
            box.addButton(m.qt);
    if (!request.detail.isEmpty())
        box.setDetailedText(request.detail);
}

int QtDialogs::showMessage(const MessageRequest& request)
{
    QMessageBox box(dialogParent());
    configureMessageBox(box, request);
    const int answer = box.exec();
    for (const ButtonMap& m : kButtons)
        if (answer == m.qt)
            return m.ours;
    // Reached when the result matches no row. The most cautious button on offer is taken, so a
    // Yes/No question counts as No.
    return (request.buttons & MsgButton::Cancel) ? MsgButton::Cancel
           : (request.buttons & MsgButton::No)   ? MsgButton::No
                                                 : MsgButton::Ok;
}

namespace {
// The patterns of a Qt name filter list, "Bmp Image (*.bmp);;Other (*.x *.y)".
QStringList filterPatterns(const QStringList& nameFilters)
{
    QStringList patterns;
    for (const QString& filter : nameFilters) {
        // The last pair of parentheses counts, so "Image (old) (*.bmp *.dib)" yields *.bmp and
        // *.dib. A filter without parentheses is read as patterns itself.
        const int open = filter.lastIndexOf(QLatin1Char('('));
        const int close = filter.lastIndexOf(QLatin1Char(')'));
        const QString inner =
            (open >= 0 && close > open) ? filter.mid(open + 1, close - open - 1) : filter;
        patterns += inner.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return patterns;
}

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

bool matchesAny(const QStringList& patterns, const QString& name)
{
    for (const QString& pattern : patterns) {
        // The converted expression is anchored, so the whole name must match: *.bmp accepts
        // "A.BMP" but not "a.bmp.bak".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}
} // namespace

void configureFileDialog(QFileDialog& dialog, const FileDialogRequest& request)
{
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    if (request.kind == FileDialogKind::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (!request.initialDir.isEmpty())
            dialog.setDirectory(request.initialDir);
        return;
    }
    dialog.setFileMode(request.kind == FileDialogKind::Save ? QFileDialog::AnyFile
                                                            : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(qtFilterFromPlatform(request.filter));
    dialog.setDefaultSuffix(QString());
    const QFileInfo start(request.fileName);
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    else if (!request.fileName.isEmpty() && start.dir().exists())
        dialog.setDirectory(start.absolutePath());
    const QString name = start.fileName();
    if (name.isEmpty())
        return;
    dialog.selectFile(name);
    if (hasWildcard(name))
        return;
    // Looking the name up lists its file whatever the filter; applying the
    // filter again hides it, the name field keeps it.
    if (!matchesAny(filterPatterns({dialog.selectedNameFilter()}), name))
        dialog.setNameFilters(dialog.nameFilters());
}

void TDesktopFileDialog::accept()
{
    const QStringList chosen = selectedFiles();
    // Returning without the base call keeps the dialog open, so a typed pattern never comes back
    // as the chosen file.
    if (!chosen.isEmpty() && hasWildcard(QFileInfo(chosen.constFirst()).fileName()))
        return;
    QFileDialog::accept();
}

QString QtDialogs::runFileDialog(const FileDialogRequest& request)
{
    TDesktopFileDialog dialog(dialogParent());
    configureFileDialog(dialog, request);
    // Cancelling gives an empty string, which callers must take as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace tlm
