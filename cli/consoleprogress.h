#pragma once

#include <QByteArray>

#include <cstdio>

namespace tlm {

// "\rArchiving 42%": the line that replaces the previous one on a terminal.
// The percentage is clamped to 0..100; an empty range reads as 0.
QByteArray progressText(int value, int minimum, int maximum);

// Shows the progress of a build as a percentage on a terminal: each change
// of the percentage rewrites the line, finish() ends it.
class ConsoleProgress {
public:
    explicit ConsoleProgress(std::FILE* out);
    ~ConsoleProgress();
    ConsoleProgress(const ConsoleProgress&) = delete;
    ConsoleProgress& operator=(const ConsoleProgress&) = delete;

    // Whether `out` is a terminal, where a rewritten line makes sense.
    static bool isTerminal(std::FILE* out);

    // The work starts: 0 of 100 until setMaximum() says how many steps.
    void start();
    void setMaximum(int maximum);
    void step();
    void finish();

private:
    void show();

    std::FILE* m_out;
    int m_value = 0;
    int m_maximum = 100;
    QByteArray m_last;
};

} // namespace tlm
