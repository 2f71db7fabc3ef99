#include "platform/qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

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

int QtDialogs::showMessage(const MessageRequest& request)
{
    QMessageBox box(qtIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    struct Map {
        int ours;
        QMessageBox::StandardButton qt;
    };
    const Map map[] = {{MsgButton::Ok, QMessageBox::Ok},
                       {MsgButton::Yes, QMessageBox::Yes},
                       {MsgButton::No, QMessageBox::No},
                       {MsgButton::Cancel, QMessageBox::Cancel}};
    for (const Map& m : map)
        if (request.buttons & m.ours)
            box.addButton(m.qt);
    if (!request.detail.isEmpty())
        box.setDetailedText(request.detail);
    const int answer = box.exec();
    for (const Map& m : map)
        if (answer == m.qt)
            return m.ours;
    return (request.buttons & MsgButton::Cancel) ? MsgButton::Cancel
           : (request.buttons & MsgButton::No)   ? MsgButton::No
                                                 : MsgButton::Ok;
}

QString QtDialogs::runFileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(request.kind == FileDialogKind::Save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.kind == FileDialogKind::Save ? QFileDialog::AnyFile
                                                            : QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFilterFromPlatform(request.filter));
    dialog.setDefaultSuffix(QString());
    const QFileInfo start(request.fileName);
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    else if (!request.fileName.isEmpty() && start.dir().exists())
        dialog.setDirectory(start.absolutePath());
    // A wildcard name such as "*.scr" only narrows the listing.
    if (!start.fileName().isEmpty() && !start.fileName().contains(QLatin1Char('*')))
        dialog.selectFile(start.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace tlm
