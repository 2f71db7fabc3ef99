#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdio>

class QProgressBar;

namespace tlm {

// "\rArchiving 42%": the line that replaces the previous one on a terminal.
// The percentage is clamped to 0..100; an empty range reads as 0.
QByteArray progressText(int value, int minimum, int maximum);

// Shows a progress bar of a window that is never shown as a percentage on a
// terminal: each change of the percentage rewrites the line, finish() ends it.
class ConsoleProgress : public QObject {
    Q_OBJECT
public:
    ConsoleProgress(QProgressBar* bar, std::FILE* out);
    ~ConsoleProgress() override;

    // Whether `out` is a terminal, where a rewritten line makes sense.
    static bool isTerminal(std::FILE* out);

    void finish();

private:
    void show(int value);

    QProgressBar* m_bar;
    std::FILE* m_out;
    QByteArray m_last;
};

} // namespace tlm
