#include "setup/xscreensaverlist.h"

#include "platform/errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

namespace tlm {

QString xscreensaverSettingsPath()
{
    return QDir::homePath() + QStringLiteral("/.xscreensaver");
}

QString xscreensaverDefaultsPath()
{
    const QByteArray chosen = qgetenv("TESSALOOM_XSCREENSAVER_DEFAULTS");
    if (!chosen.isEmpty())
        return QFileInfo(QFile::decodeName(chosen)).isFile() ? QFile::decodeName(chosen)
                                                             : QString();
    // Debian and Ubuntu; Fedora and Arch; older systems.
    for (const char* path :
         {"/etc/X11/app-defaults/XScreenSaver", "/usr/share/X11/app-defaults/XScreenSaver",
          "/usr/lib/X11/app-defaults/XScreenSaver"})
        if (QFileInfo(QString::fromLatin1(path)).isFile())
            return QString::fromLatin1(path);
    return {};
}

namespace {
// XScreenSaver takes a command's first word, up to a space, for the program
// it checks is installed, and runs a command without shell characters
// directly: a path of these characters is read as it is written.
bool isPlainPath(const QByteArray& path)
{
    if (path.isEmpty())
        return false;
    for (const char c : path)
        if (!(std::isalnum(uchar(c)) || strchr("/._-+,@%", c)))
            return false;
    return true;
}
} // namespace

QString xscreensaverFileName(const QString& fileName)
{
    const QByteArray bytes = QFile::encodeName(fileName);
    if (isPlainPath(bytes) && !bytes.contains('/'))
        return fileName;
    QByteArray stem = bytes;
    if (stem.toLower().endsWith(".scr"))
        stem.chop(4);
    QByteArray plain;
    for (const char c : stem) {
        const bool keep = std::isalnum(uchar(c)) || c == '.' || c == '-' || c == '+';
        if (keep)
            plain += c;
        else if (!plain.endsWith('_'))
            plain += '_';
    }
    // Names that differ only in the characters replaced stay apart.
    const QByteArray tag =
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(8);
    return QString::fromLatin1(plain + '-' + tag + ".scr");
}

QString installXScreenSaverName(const TInstallPlan& plan)
{
    const QString name = xscreensaverFileName(plan.fileName);
    if (name == plan.fileName)
        return plan.target;
    const QString link = plan.folder + QLatin1Char('/') + name;
    if (QFileInfo(link).isSymLink() && QFileInfo(link).symLinkTarget() == plan.target)
        return link;
    // A fresh link renamed over the old name: the name always leads somewhere.
    const QString temporary = link + QStringLiteral(".new");
    QFile::remove(temporary);
    const QByteArray from = QFile::encodeName(plan.fileName);
    if (symlink(from.constData(), QFile::encodeName(temporary).constData()) != 0 ||
        rename(QFile::encodeName(temporary).constData(), QFile::encodeName(link).constData()) !=
            0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(temporary);
        throw TError(
            QStringLiteral("The name %1 for XScreenSaver could not be made: %2").arg(link, reason));
    }
    return link;
}

QByteArray xscreensaverCommand(const QString& commandPath)
{
    const QByteArray path = QFile::encodeName(commandPath);
    if (!isPlainPath(path) || !path.startsWith('/'))
        return {};
    return path + " --root";
}

namespace {
// A resource line continues on the next when it ends with an odd number of
// backslashes.
bool continues(const QByteArray& line)
{
    int n = 0;
    for (qsizetype i = line.size() - 1; i >= 0 && line.at(i) == '\\'; --i)
        ++n;
    return n % 2 == 1;
}

bool isProgramsLine(const QByteArray& line)
{
    return line.trimmed().startsWith("programs:");
}

QByteArray withoutLineEnd(const QByteArray& line)
{
    QByteArray b = line;
    while (b.endsWith('\n') || b.endsWith('\r'))
        b.chop(1);
    return b;
}

// The lines of a file with their line ends, so that joining them gives it back.
QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

// The first and last line of the "programs:" resource; false without one.
bool findProgramsResource(const QList<QByteArray>& lines, qsizetype* first, qsizetype* last)
{
    *first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isProgramsLine(lines.at(i))) {
            *first = i;
            break;
        }
        // Skip over other multi-line resources.
        while (continues(withoutLineEnd(lines.at(i))) && i + 1 < lines.size())
            ++i;
    }
    if (*first < 0)
        return false;
    *last = *first;
    while (continues(withoutLineEnd(lines.at(*last))) && *last + 1 < lines.size())
        ++*last;
    return true;
}

// Writes through a symbolic link (kept dot files) to the file it names.
void writeSettings(const QString& settingsPath, const QByteArray& text)
{
    const QString target = QFileInfo(settingsPath).canonicalFilePath();
    QSaveFile out(target.isEmpty() ? settingsPath : target);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        throw TError(
            QStringLiteral("%1 could not be updated: %2").arg(settingsPath, out.errorString()));
}

// The name as the list writes it: between double quotes, which it can't
// hold, and with the file's backslash escape doubled.
QByteArray listName(const QString& title)
{
    QByteArray name = title.toUtf8();
    for (const char c : name)
        if (uchar(c) < 0x20 || uchar(c) == 0x7f)
            return {};
    name.replace('"', '\'');
    name.replace("\\", "\\\\");
    return name;
}

// The column after `text` starting at `col`, tabs every 8 columns.
int columnAfter(const QByteArray& text, int col)
{
    for (const char c : text)
        col = c == '\t' ? (col / 8 + 1) * 8 : col + 1;
    return col;
}

// Tabs, then spaces, from column `from` to column `to`, as the settings
// program lays its list out.
QByteArray padTo(int from, int to)
{
    QByteArray out;
    while (from < to / 8 * 8) {
        out += '\t';
        from = (from / 8 + 1) * 8;
    }
    while (from++ < to)
        out += ' ';
    return out;
}

// One entry laid out as XScreenSaver's settings program writes it: flags,
// the name in quotes ending at column 32 where it fits, the command at 34.
QByteArray listEntry(const QByteArray& flags, const QByteArray& name, const QByteArray& command)
{
    constexpr int kCommandColumn = 34;
    QByteArray out = flags;
    if (!name.isEmpty()) {
        const int length = int(name.size()) + 2;
        const int col = columnAfter(out, 0);
        out += col + length <= kCommandColumn - 2 ? padTo(col, kCommandColumn - 2 - length)
                                                  : QByteArray(" ");
        out += '"' + name + '"' + ' ';
    }
    out += padTo(columnAfter(out, 0), kCommandColumn);
    return out + command;
}

// The whole `programs:` resource for these entries, each followed by "\n".
QByteArray programsResource(const QList<QByteArray>& entries)
{
    QByteArray out = "programs:" + padTo(9, 77) + " \\\n";
    for (const QByteArray& entry : entries)
        out += entry + padTo(columnAfter(entry, 0), 75) + " \\n\\\n";
    return out + "\n";
}

// The entries of the app-defaults file's `*programs:` resource, each with
// its flags, name and command as written there.
QList<QByteArray> defaultEntries(const QByteArray& defaults)
{
    QList<QByteArray> entries;
    const QList<QByteArray> lines = defaults.split('\n');
    qsizetype i = 0;
    // "*programs:" or "XScreenSaver.programs:".
    auto isList = [](const QByteArray& line) {
        const QByteArray t = line.trimmed();
        return t.startsWith("*programs:") || t.startsWith("XScreenSaver.programs:");
    };
    while (i < lines.size() && !isList(lines.at(i)))
        ++i;
    QByteArray value;
    for (; i < lines.size(); ++i) {
        QByteArray line = withoutLineEnd(lines.at(i));
        const bool more = continues(line);
        if (more)
            line.chop(1);
        value += line;
        if (!more)
            break;
    }
    value = value.mid(value.indexOf(':') + 1);
    // "\n" in the resource ends an entry.
    for (QByteArray entry : value.replace("\\n", "\n").split('\n')) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        entries << entry;
    }
    return entries;
}

// "- GL:  "superquadrics" superquadrics --root" laid out again.
QByteArray relaidEntry(const QByteArray& written)
{
    QByteArray rest = written;
    QByteArray flags;
    if (rest.startsWith('-')) {
        flags = "-";
        rest = rest.mid(1).trimmed();
    }
    qsizetype word = 0;
    while (word < rest.size() && rest.at(word) != ':' && rest.at(word) != '"' &&
           !std::isspace(uchar(rest.at(word))))
        ++word;
    if (word < rest.size() && rest.at(word) == ':') {
        flags += (flags.isEmpty() ? "  " : " ") + rest.left(word + 1) + ' ';
        rest = rest.mid(word + 1).trimmed();
    }
    QByteArray name;
    if (rest.startsWith('"')) {
        const qsizetype close = rest.indexOf('"', 1);
        name = rest.mid(1, close < 0 ? -1 : close - 1);
        rest = close < 0 ? QByteArray() : rest.mid(close + 1).trimmed();
    }
    QByteArray command = rest.simplified();
    return listEntry(flags, name, command);
}
} // namespace

XScreenSaverResult addToXScreenSaverList(const QByteArray& settings, const QString& title,
                                         const QString& commandPath)
{
    XScreenSaverResult result;
    const QByteArray command = xscreensaverCommand(commandPath);
    if (command.isEmpty()) {
        result.outcome = XScreenSaverEdit::CantQuote;
        return result;
    }
    const QList<QByteArray> lines = linesOf(settings);
    qsizetype first = -1;
    qsizetype last = -1;
    if (!findProgramsResource(lines, &first, &last))
        return result;
    const QByteArray path = QFile::encodeName(commandPath);
    for (qsizetype i = first; i <= last; ++i) {
        const QByteArray line = withoutLineEnd(lines.at(i)) + ' ';
        for (const char after : {' ', '\t', '\\'})
            if (line.contains(path + after)) {
                result.outcome = XScreenSaverEdit::AlreadyListed;
                return result;
            }
    }

    // Ours goes last: the user's `selected:` counts entries from the top.
    const QByteArray entry = listEntry(QByteArray(), listName(title), command);
    const QByteArray eol = lines.at(first).endsWith("\r\n") ? "\r\n" : "\n";
    const QByteArray& lastLine = lines.at(last);
    const QByteArray lastBody = withoutLineEnd(lastLine);
    const QByteArray lastEnd = lastLine.mid(lastBody.size());
    const QByteArray trimmed = lastBody.trimmed();
    QList<QByteArray> replacement;
    if (trimmed.isEmpty() && last > first) {
        // The settings program's own ending: every entry ends in "\n\", the
        // resource with an empty line.
        replacement << entry + padTo(columnAfter(entry, 0), 75) + " \\n\\" + eol << lastLine;
    } else {
        const bool ended = trimmed.endsWith("\\n") && continues(trimmed.chopped(1));
        QByteArray head = lastBody;
        if (last == first && trimmed.endsWith(':'))
            head += '\t';
        else if (!ended)
            head += " \\n";
        replacement << head + '\\' + eol;
        replacement << entry + " \\n" + (lastEnd.isEmpty() ? QByteArray() : eol);
    }
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == last)
            for (const QByteArray& r : replacement)
                out += r;
        else
            out += lines.at(i);
    }
    result.outcome = XScreenSaverEdit::Added;
    result.text = out;
    return result;
}

QByteArray newXScreenSaverSettings(const QByteArray& defaults, const QString& title,
                                   const QString& commandPath)
{
    const QByteArray command = xscreensaverCommand(commandPath);
    if (command.isEmpty())
        return {};
    QList<QByteArray> entries;
    for (const QByteArray& written : defaultEntries(defaults))
        entries << relaidEntry(written);
    entries << listEntry(QByteArray(), listName(title), command);
    return "# XScreenSaver Preferences File\n"
           "# Written by Tessaloom Setup: the system's list of screensavers and one more.\n"
           "# Every other setting keeps the system's value until XScreenSaver's settings\n"
           "# program saves this file.\n"
           "\n" +
           programsResource(entries);
}

bool hasXScreenSaverList(const QString& settingsPath)
{
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return !QFileInfo::exists(settingsPath) && !xscreensaverDefaultsPath().isEmpty();
    // Read as the edit would read it.
    return addToXScreenSaverList(file.readAll(), QString(), QStringLiteral("/x.scr")).outcome !=
           XScreenSaverEdit::NoProgramsList;
}

XScreenSaverEdit addToXScreenSaverFile(const QString& settingsPath, const QString& title,
                                       const QString& commandPath)
{
    XScreenSaverResult edit;
    QFile in(settingsPath);
    if (in.open(QIODevice::ReadOnly)) {
        edit = addToXScreenSaverList(in.readAll(), title, commandPath);
        in.close();
    } else if (!QFileInfo::exists(settingsPath)) {
        // No settings yet: what XScreenSaver would start from, and ours.
        const QString defaultsPath = xscreensaverDefaultsPath();
        QFile defaults(defaultsPath);
        if (defaultsPath.isEmpty() || !defaults.open(QIODevice::ReadOnly))
            return XScreenSaverEdit::NoProgramsList;
        edit.text = newXScreenSaverSettings(defaults.readAll(), title, commandPath);
        edit.outcome = edit.text.isEmpty() ? XScreenSaverEdit::CantQuote : XScreenSaverEdit::Added;
    }
    if (edit.outcome != XScreenSaverEdit::Added)
        return edit.outcome;
    writeSettings(settingsPath, edit.text);
    return XScreenSaverEdit::Added;
}

namespace {
// `selected:` counts entries from 0; one before it has gone.
QByteArray withSelectionMoved(const QByteArray& line, int removed)
{
    const qsizetype colon = line.indexOf(':');
    bool ok = false;
    const int selected = withoutLineEnd(line.mid(colon + 1)).trimmed().toInt(&ok);
    if (!ok || selected <= removed)
        return line;
    const QByteArray body = withoutLineEnd(line);
    QByteArray out = body;
    out.replace(body.lastIndexOf(QByteArray::number(selected)), QByteArray::number(selected).size(),
                QByteArray::number(selected - 1));
    return out + line.mid(body.size());
}
} // namespace

XScreenSaverResult removeFromXScreenSaverList(const QByteArray& settings,
                                              const QString& commandPath)
{
    XScreenSaverResult result;
    const QByteArray command = xscreensaverCommand(commandPath);
    QList<QByteArray> lines = linesOf(settings);
    qsizetype first = -1;
    qsizetype last = -1;
    if (!findProgramsResource(lines, &first, &last) || command.isEmpty())
        return result;
    // Ours is a line of its own, written by the add.
    int entry = 0;
    for (qsizetype i = first; i <= last; ++i) {
        const QByteArray body = withoutLineEnd(lines.at(i)) + ' ';
        const bool ours = i > first && (body.contains(' ' + command + ' ') ||
                                        body.contains('\t' + command + ' '));
        if (!ours) {
            entry += int(body.count("\\n"));
            continue;
        }
        if (i == last && i > first) {
            // The resource ended with ours: the line before it ends it now.
            QByteArray& before = lines[i - 1];
            const QByteArray beforeBody = withoutLineEnd(before);
            before = beforeBody.chopped(1) +
                     (lines.at(i).endsWith('\n') ? before.mid(beforeBody.size()) : QByteArray());
        }
        lines.removeAt(i);
        for (QByteArray& line : lines)
            if (line.trimmed().startsWith("selected:"))
                line = withSelectionMoved(line, entry);
        result.outcome = XScreenSaverEdit::Added;
        result.text = lines.join();
        return result;
    }
    result.outcome = XScreenSaverEdit::AlreadyListed; // a list without ours
    return result;
}

bool removeFromXScreenSaverFile(const QString& settingsPath, const QString& commandPath)
{
    QFile in(settingsPath);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const XScreenSaverResult edit = removeFromXScreenSaverList(in.readAll(), commandPath);
    in.close();
    if (edit.outcome != XScreenSaverEdit::Added)
        return false;
    writeSettings(settingsPath, edit.text);
    return true;
}

} // namespace tlm
