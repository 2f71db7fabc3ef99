/*
 * Shows an error in a stop box, first reducing an exception to its text.
 */
#include "platform/errorreport.h"

#include "platform/dialogs.h"

namespace tlm {

void showErrorReport(const QString& message)
{
    QString text = message;
    // A message already ending in a full stop doesn't get a second.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    messageBox(text, QString::fromLatin1(kAppTitle), MsgIcon::Stop, MsgButton::Ok);
}

void showErrorReport(const std::exception& e)
{
    showErrorReport(errorMessage(e));
}

} // namespace tlm
