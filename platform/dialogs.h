#pragma once

#include <QString>

#include <memory>

namespace tlm {

enum class MsgIcon { None, Stop, Exclamation, Information, Question };

// Buttons of a message box, combinable; also the answer of messageBox().
enum MsgButton : int { Ok = 1, Cancel = 2, Yes = 4, No = 8 };

struct MessageRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    int buttons = MsgButton::Ok;
    QString detail; // extra text a box may show on request (the precise cause)
};

// Folder chooses an existing folder (the filter is not used).
enum class FileDialogKind { Open, Save, Folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString filter;   // "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid"
    QString fileName; // what the dialog's name field starts with
    QString initialDir;
    QString title;
};

// Every modal message box and the shared open and save dialogs pass through
// one object, so tests can answer them and headless runs can print them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual int showMessage(const MessageRequest& request) = 0;
    // The chosen path, or an empty string when the user cancelled.
    virtual QString runFileDialog(const FileDialogRequest& request) = 0;
};

// The implementation in force: the console's (ConsoleDialogs) unless another
// was installed. Programs with windows install the desktop's (QtDialogs) as
// they start, so that programs without them link no widgets.
Dialogs& dialogs();
// Installs an implementation and returns the previous one.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> impl);

int messageBox(const QString& text, const QString& title, MsgIcon icon, int buttons,
               const QString& detail = {});

// The message box kinds used across the program.
inline const QString kErrorTitle = QStringLiteral("Tessaloom Error");
inline const QString kWarningTitle = QStringLiteral("Tessaloom Warning !!");
void errorBox(const QString& text, const QString& detail = {});
void warningBox(const QString& text, const QString& detail = {});
bool askYesNo(const QString& text); // warning title, exclamation icon, Yes/No

// "Name *.ext|*.ext|Other *.x|*.x" to Qt's "Name *.ext (*.ext);;Other *.x (*.x)";
// the file dialog shows the descriptions only, as written.
QString qtFilterFromPlatform(const QString& filter);

} // namespace tlm
