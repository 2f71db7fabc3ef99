/*
 * Keeps a design as an ordered list of text lines, with an index from each case-folded key to the
 * first line that has it. Lines enter through add(), whether parsed from bytes or taken from
 * another list, which keeps index and lines in step. Loading and saving convert the whole list at
 * once, and toInteger() reads numbers from text strictly.
 */
#include "design/designlist.h"

#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/textline.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <limits>

namespace tlm {

// The first of several lines with one key wins lookups, though later ones are kept and saved. A
// line without '=' is kept too, but no key finds it.
void TDesignList::add(const QString& line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq >= 0) {
        const QString key = line.left(eq).toCaseFolded();
        if (!m_firstLineOfKey.contains(key))
            m_firstLineOfKey.insert(key, int(m_lines.size()));
    }
    m_lines.append(line);
}

void TDesignList::addStrings(const TDesignList& other)
{
    // A copy, so that a list can take its own lines again.
    const QStringList lines = other.m_lines;
    for (const QString& line : lines)
        add(line);
}

int TDesignList::indexOf(const QString& key) const
{
    return m_firstLineOfKey.value(key.toCaseFolded(), -1);
}

QString TDesignList::value(const QString& key) const
{
    const int i = indexOf(key);
    if (i < 0)
        return {};
    const QString& line = m_lines[i];
    // Splits at the first '=' only, so "a=b=c" gives "b=c". Indexed lines have one by
    // construction.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

bool TDesignList::hasKey(const QString& key) const
{
    return indexOf(key) >= 0;
}

QByteArray TDesignList::toBytes() const
{
    QByteArray out;
    for (const QString& line : m_lines) {
        out += encodeTextLine(line);
        out += "\r\n";
    }
    return out;
}

TDesignList TDesignList::fromBytes(const QByteArray& bytes)
{
    TDesignList list;
    // Text ends at the first zero byte; whatever follows is ignored.
    const int end = [&] {
        const int zero = bytes.indexOf('\0');
        return zero < 0 ? int(bytes.size()) : zero;
    }();
    int start = 0;
    int i = 0;
    while (i < end) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            list.add(decodeTextLine(QByteArrayView(bytes.constData() + start, i - start)));
            // CR LF counts as one break; otherwise each pair would add an empty line.
            if (c == '\r' && i + 1 < end && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // The last line may lack a break.
    if (start < end)
        list.add(decodeTextLine(QByteArrayView(bytes.constData() + start, end - start)));
    return list;
}

void TDesignList::loadFromFile(const QString& path)
{
    clear();
    QByteArray bytes;
    QString why;
    if (!readRegularFile(path, kMaxFileSize, &bytes, &why)) {
        // A missing or unreadable file keeps its short message; an odd or
        // oversized one says what it is.
        if (QFileInfo::exists(path) && QFileInfo(path).isReadable() && !why.isEmpty())
            throw TError(QStringLiteral("Cannot open file %1: %2").arg(path, why));
        throwCannotOpen(path);
    }
    *this = fromBytes(bytes);
}

void TDesignList::saveToFile(const QString& path) const
{
    if (const QString problem = targetProblem(path); !problem.isEmpty())
        throwCannotCreate(path, problem);
    // QSaveFile replaces the target only on commit(), so a failed write leaves the old file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throwCannotCreate(path, file.errorString());
    const QByteArray bytes = toBytes();
    if (!writeFully(file, bytes) || !file.commit())
        throwCannotCreate(path, file.errorString());
}

int toInteger(const QString& text)
{
    // Surrounding blanks turn the text into an empty one, which fails below.
    const QString t = text.trimmed() == text ? text : QString();
    bool ok = false;
    qlonglong v = 0;
    QStringView body(t);
    bool negative = false;
    if (body.startsWith(QLatin1Char('-')) || body.startsWith(QLatin1Char('+'))) {
        negative = body.front() == QLatin1Char('-');
        body = body.mid(1);
    }
    // "$1F" gives 31 and "-0x10" gives -16.
    if (body.startsWith(QLatin1Char('$')))
        v = body.mid(1).toLongLong(&ok, 16);
    else if (body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = body.mid(2).toLongLong(&ok, 16);
    else if (!body.isEmpty() && body.front().isDigit())
        v = body.toLongLong(&ok, 10);
    // Negating in 64 bits lets "-2147483648" through, whose digits alone exceed an int.
    if (ok && negative)
        v = -v;
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throwInvalidInteger(text);
    return int(v);
}

} // namespace tlm
