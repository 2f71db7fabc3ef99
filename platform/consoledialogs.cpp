/*
 * Stands in for the user by printing messages and giving fixed answers.
 */
#include "platform/consoledialogs.h"

#include <cstdio>

namespace tlm {

int ConsoleDialogs::showMessage(const MessageRequest& request)
{
    ++m_count;
    std::fprintf(stderr, "%s: %s\n", request.title.toLocal8Bit().constData(),
                 request.text.toLocal8Bit().constData());
    if (!request.detail.isEmpty())
        std::fprintf(stderr, "  %s\n", request.detail.toLocal8Bit().constData());
    std::fflush(stderr);
    // The refusing button wins: a Yes, No and Cancel box answers No, an Ok and Cancel box answers
    // Cancel.
    if (request.buttons & MsgButton::No)
        return MsgButton::No;
    if (request.buttons & MsgButton::Cancel)
        return MsgButton::Cancel;
    return MsgButton::Ok;
}

QString ConsoleDialogs::runFileDialog(const FileDialogRequest&)
{
    QString path;
    // Swapping with an empty string clears the stored path.
    path.swap(m_nextFile);
    return path;
}

} // namespace tlm
