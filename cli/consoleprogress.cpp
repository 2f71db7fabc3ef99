/*
 * Draws a percentage that overwrites itself on one console line, writing only when the text
 * changes.
 */
#include "cli/consoleprogress.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tlm {

// Calculates in 64 bits so that the product cannot overflow: 3 of 8 gives 37. An empty range gives
// 0.
QByteArray progressText(int value, int minimum, int maximum)
{
    qint64 percent = 0;
    if (maximum > minimum)
        percent = (qint64(value) - minimum) * 100 / (qint64(maximum) - minimum);
    percent = qBound(qint64(0), percent, qint64(100));
    return "\rArchiving " + QByteArray::number(percent) + '%';
}

ConsoleProgress::ConsoleProgress(std::FILE* out)
    : m_out(out)
{
}

ConsoleProgress::~ConsoleProgress()
{
    finish();
}

bool ConsoleProgress::isTerminal(std::FILE* out)
{
#ifdef Q_OS_UNIX
    return isatty(fileno(out)) == 1;
#else
    Q_UNUSED(out);
    return false;
#endif
}

void ConsoleProgress::start()
{
    m_value = 0;
    show();
}

// Draws nothing; the new maximum shows at the next step.
void ConsoleProgress::setMaximum(int maximum)
{
    m_maximum = maximum;
}

void ConsoleProgress::step()
{
    ++m_value;
    show();
}

void ConsoleProgress::show()
{
    const QByteArray text = progressText(m_value, 0, m_maximum);
    if (text == m_last)
        return;
    m_last = text;
    std::fwrite(text.constData(), 1, size_t(text.size()), m_out);
    std::fflush(m_out);
}

// Clearing m_last makes a second call, such as the destructor's, print no extra line end.
void ConsoleProgress::finish()
{
    if (m_last.isEmpty())
        return;
    m_last.clear();
    std::fputc('\n', m_out);
    std::fflush(m_out);
}

} // namespace tlm
