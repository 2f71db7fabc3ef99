#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tlm {

// An ordered list of key=value lines, written in UTF-8; each line is read as
// UTF-8 when it is valid UTF-8, else as Latin-1 (the files of earlier
// versions), so text beyond Latin-1 survives and old files read as before.
class TDesignList {
public:
    void clear()
    {
        m_lines.clear();
        m_firstLineOfKey.clear();
    }
    void add(const QString& line);
    void addStrings(const TDesignList& other);
    const QStringList& lines() const { return m_lines; }
    int count() const { return m_lines.size(); }

    // The text after the first "=" of the first line whose key equals `key`
    // ignoring case; empty when no line matches. Lines without "=" never do.
    QString value(const QString& key) const;
    bool hasKey(const QString& key) const;

    // Every line in UTF-8 followed by CR LF.
    QByteArray toBytes() const;
    // Lines end at CR LF, a lone CR or a lone LF; a zero byte ends the text.
    static TDesignList fromBytes(const QByteArray& bytes);

    // Replaces the lines with the file's; raises "Cannot open file %s" (and
    // leaves the list empty) when it cannot be read, with the reason added
    // when it is no regular file or larger than kMaxFileSize.
    void loadFromFile(const QString& path);
    // A design list is a few kilobytes; anything near this is no design.
    static constexpr qint64 kMaxFileSize = qint64(16) << 20;
    // Writes atomically; raises "Cannot create file %s" when it cannot.
    void saveToFile(const QString& path) const;

private:
    int indexOf(const QString& key) const;

    QStringList m_lines;
    // The first line of each key, case folded: a reader looks every key up,
    // and a design of 25 pictures has hundreds of lines.
    QHash<QString, int> m_firstLineOfKey;
};

// Integer values as the reader converts them: optional "-" or "+", then
// decimal digits (or "$"/"0x" hexadecimal, as the platform accepts), within
// the 32-bit range. Anything else raises "'%s' is not a valid integer value".
int toInteger(const QString& text);

} // namespace tlm
