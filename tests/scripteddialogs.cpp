/*
 * Answers message boxes and file dialogs from queues, oldest first, and records the requests. The
 * scoped guard swaps the scripted object in through setDialogs and hands the previous one back
 * when it ends, so nested guards must end in reverse order.
 */
#include "tests/scripteddialogs.h"

#include <QStringList>

namespace tlm {

int ScriptedDialogs::showMessage(const MessageRequest& request)
{
    m_messages.append(request);
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return (request.buttons & MsgButton::Ok) ? MsgButton::Ok : MsgButton::Yes;
}

QString ScriptedDialogs::runFileDialog(const FileDialogRequest& request)
{
    m_fileDialogs.append(request);
    if (m_files.empty())
        return {};
    const QString path = m_files.front();
    m_files.pop_front();
    return path;
}

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const MessageRequest& m : m_messages)
        texts << m.text;
    return texts;
}

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_files.clear();
    m_messages.clear();
    m_fileDialogs.clear();
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto owned = std::make_unique<ScriptedDialogs>();
    // Taken before the move, which leaves owned null; the guard's operators reach the installed
    // object through it.
    m_dialogs = owned.get();
    m_previous = setDialogs(std::move(owned));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    setDialogs(std::move(m_previous));
}

} // namespace tlm
