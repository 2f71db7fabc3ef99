#include "platform/dialogs.h"

#include "platform/consoledialogs.h"

#include <QStringList>

namespace tlm {

namespace {
std::unique_ptr<Dialogs>& current()
{
    static std::unique_ptr<Dialogs> impl;
    return impl;
}
} // namespace

Dialogs& dialogs()
{
    auto& impl = current();
    if (!impl)
        impl = std::make_unique<ConsoleDialogs>();
    return *impl;
}

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> impl)
{
    // The slot is empty after this move. Installing null therefore brings back a Qt implementation
    // at the next dialogs() call, and references to the previous object last only as long as the
    // returned pointer.
    auto previous = std::move(current());
    current() = std::move(impl);
    return previous;
}

int messageBox(const QString& text, const QString& title, MsgIcon icon, int buttons,
               const QString& detail)
{
    return dialogs().showMessage({text, title, icon, buttons, detail});
}

void errorBox(const QString& text, const QString& detail)
{
    messageBox(text, kErrorTitle, MsgIcon::Stop, MsgButton::Ok, detail);
}

void warningBox(const QString& text, const QString& detail)
{
    messageBox(text, kWarningTitle, MsgIcon::Exclamation, MsgButton::Ok, detail);
}

bool askYesNo(const QString& text)
{
    return messageBox(text, kWarningTitle, MsgIcon::Exclamation, MsgButton::Yes | MsgButton::No) ==
           MsgButton::Yes;
}

QString qtFilterFromPlatform(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts go in pairs, and a last description without patterns is dropped: "A|*.a;*.b|C" gives
    // "A (*.a *.b)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The description stays as written ("Avi Video *.avi"): the dialog
        // shows it without the patterns Qt reads from the parentheses.
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns);
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace tlm
