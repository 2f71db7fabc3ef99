#pragma once

#include "platform/dialogs.h"

#include <QList>

#include <deque>
#include <optional>

namespace tlm {

// Test double: answers queued in advance, every request recorded. A message
// box with no queued answer gets its first button (Ok, else Yes); a file
// dialog with no queued answer is cancelled.
class ScriptedDialogs : public Dialogs {
public:
    int showMessage(const MessageRequest& request) override;
    QString runFileDialog(const FileDialogRequest& request) override;

    void queueAnswer(int button) { m_answers.push_back(button); }
    void queueFile(const QString& path) { m_files.push_back(path); }
    void queueCancel() { m_files.push_back(QString()); }

    const QList<MessageRequest>& messages() const { return m_messages; }
    const QList<FileDialogRequest>& fileDialogs() const { return m_fileDialogs; }
    // Texts of the boxes shown, for quick comparisons.
    QStringList messageTexts() const;
    void clear();

private:
    std::deque<int> m_answers;
    std::deque<QString> m_files;
    QList<MessageRequest> m_messages;
    QList<FileDialogRequest> m_fileDialogs;
};

// Installs a ScriptedDialogs for the lifetime of the guard (tests).
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
    ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;
    ScriptedDialogs* operator->() { return m_dialogs; }
    ScriptedDialogs& operator*() { return *m_dialogs; }

private:
    ScriptedDialogs* m_dialogs;
    std::unique_ptr<Dialogs> m_previous;
};

} // namespace tlm
