/*
 * Reads a setup package, loads its unzip library, installs the one screensaver in its archive and
 * enters it in XScreenSaver's list. TSetupPackage provides the bytes and TUnzipLibrary sends each
 * task to the library as a filled-in request. planInstall lists, judges and test-reads the archive
 * without writing; the caller then sets the folder, and runInstall extracts. The list editing
 * works on byte arrays, apart from addToXScreenSaverFile, which reads and replaces the file, so
 * text it doesn't change is kept byte for byte.
 */
#include "setup/setuppackage.h"

#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/setupname.h"
#include "setup/unzdll.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tlm {

namespace {
const QString kDamaged = QStringLiteral("This setup package is damaged: %1");
const QString kUnsupported =
    QStringLiteral("This setup package uses a method this setup program does not support: %1");
} // namespace

// ---- The package ----

TSetupPackage::TSetupPackage(const QString& path)
    : m_file(path)
{
    // "/proc/self/exe" is named by the file it stands for.
    const QString shown = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
    QString why;
    if (!openRegularFile(m_file, path, &why))
        throw TError(QStringLiteral("The setup package %1 can't be read: %2").arg(shown, why));
    const qint64 size = m_file.size();
    // The smallest archive is its 22-byte end record.
    if (size < kSetupArchiveOffset + 22)
        throw TError(QStringLiteral("The setup package %1 is too short (%2 bytes) to hold its "
                                    "unzip library and its archive; it is damaged or truncated.")
                         .arg(shown)
                         .arg(size));
    // m_bytes views either this mapping or m_copy. Both belong to this object, so any view taken
    // from it ends with the package.
    if (uchar* mapped = m_file.map(0, size)) {
        m_bytes = QByteArrayView(reinterpret_cast<const char*>(mapped), size);
    } else {
        m_copy = m_file.readAll();
        // readAll() gives no error of its own, so a short read shows only in the length.
        if (m_copy.size() != size)
            throw TError(QStringLiteral("The setup package %1 can't be read: %2")
                             .arg(shown, m_file.errorString()));
        m_bytes = m_copy;
    }
}

TSetupPackage::~TSetupPackage() = default;

// ---- The unzip library ----

TUnzipLibrary::TUnzipLibrary(QByteArrayView image)
{
    if (image.size() < 4 || memcmp(image.data(),
                                   "\x7f"
                                   "ELF",
                                   4) != 0)
        throw TError(kDamaged.arg(
            QStringLiteral("it holds no unzip library at %1.").arg(kSetupLibraryOffset)));
    // An anonymous memory file keeps the library out of every folder; where
    // memory files are missing, a private temporary file removed at once.
    QByteArray loadPath;
    // Stays empty when the memory file works; further down, a non-empty value is the sign that
    // there is a file to unlink.
    QByteArray temporary;
    int fd = memfd_create("Unzdll.dll", MFD_CLOEXEC);
    if (fd >= 0) {
        loadPath = "/proc/self/fd/" + QByteArray::number(fd);
    } else {
        temporary = QFile::encodeName(QDir::tempPath()) + "/Unzdll-XXXXXX";
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            throw TError(QStringLiteral("The unzip library can't be loaded: %1")
                             .arg(QString::fromLocal8Bit(strerror(errno))));
        loadPath = temporary;
    }
    const char* data = image.data();
    // write() may accept only part of the data or be interrupted by a signal, so it is repeated
    // until nothing is left. Whatever remains in `left` afterwards marks a failure, and the
    // library is then not loaded.
    qsizetype left = image.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    // The error text is taken at once, because unlink() and close() below may change errno.
    const QString writeError = left != 0 ? QString::fromLocal8Bit(strerror(errno)) : QString();
    // RTLD_NOW resolves every function while loading, so a library with missing symbols fails here
    // with a reason and not in the middle of an extraction. RTLD_LOCAL keeps its symbols from
    // being used by libraries loaded later.
    if (left == 0)
        m_handle = dlopen(loadPath.constData(), RTLD_NOW | RTLD_LOCAL);
    const QString reason = left != 0  ? writeError
                           : m_handle ? QString()
                                      : QString::fromLocal8Bit(dlerror());
    // A loaded library stays mapped without its name or descriptor, so both can go now, whether
    // loading succeeded or not.
    if (!temporary.isEmpty())
        unlink(temporary.constData());
    close(fd);
    if (!m_handle)
        throw TError(
            kDamaged.arg(QStringLiteral("its unzip library can't be loaded (%1).").arg(reason)));
    m_entry = dlsym(m_handle, UNZ_ENTRY_POINT);
    if (!m_entry) {
        // A constructor that throws gets no destructor call, so the handle must be closed by hand.
        dlclose(m_handle);
        throw TError(kDamaged.arg(QStringLiteral("its unzip library has no entry point %1.")
                                      .arg(QLatin1String(UNZ_ENTRY_POINT))));
    }
}

TUnzipLibrary::~TUnzipLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

int TUnzipLibrary::run(UnzRequest& request) const
{
    // Every request passes through here, so this is the one place that fills in the size. The
    // pointers in the request are borrowed, and their owners must live until the call returns.
    request.structSize = sizeof(UnzRequest);
    return reinterpret_cast<UnzDllExecFn>(m_entry)(&request);
}

namespace {
// Zeroing first means that flags, callback and folder are unset unless a caller sets them. The
// index of -1 names no entry; list() leaves it so, while verify() and extract() replace it.
UnzRequest request(QByteArrayView archive)
{
    UnzRequest r;
    memset(&r, 0, sizeof r);
    r.archive = archive.data();
    r.archiveSize = size_t(archive.size());
    r.extractIndex = -1;
    return r;
}

QString messageOf(const UnzRequest& r, int status)
{
    const QString text = QString::fromLocal8Bit(r.message);
    return text.isEmpty() ? QStringLiteral("the unzip library failed (status %1).").arg(status)
                          : text;
}

// Damaged data and a method we do not read are different faults.
TError refusal(const UnzRequest& r, int status)
{
    return TError((status == UNZ_UNSUPPORTED ? kUnsupported : kDamaged).arg(messageOf(r, status)));
}
} // namespace

QList<TZipEntryInfo> TUnzipLibrary::list(QByteArrayView archive) const
{
    QList<TZipEntryInfo> entries;
    UnzRequest r = request(archive);
    r.context = &entries;
    // A lambda without captures converts to the plain function pointer the library expects, so the
    // list travels through `context`. The name is copied by its stated length, not up to a zero
    // byte, which lets chooseScreensaverEntry see and refuse a name with a zero inside.
    r.onEntry = [](void* context, long, const UnzEntry* entry) {
        auto* out = static_cast<QList<TZipEntryInfo>*>(context);
        out->append({QByteArray(entry->name, qsizetype(entry->nameLength)), qint64(entry->size)});
        return 0;
    };
    const int status = run(r);
    if (status != UNZ_OK)
        throw refusal(r, status);
    return entries;
}

void TUnzipLibrary::verify(QByteArrayView archive, long index) const
{
    UnzRequest r = request(archive);
    r.extractIndex = index;
    // The test flag is set and no folder or file name is given: a damaged entry is found before
    // anything on disk changes.
    r.flags = UNZ_TEST;
    const int status = run(r);
    if (status != UNZ_OK)
        throw refusal(r, status);
}

void TUnzipLibrary::extract(QByteArrayView archive, long index, const QString& folder,
                            const QString& fileName, unsigned mode, bool replace) const
{
    // Both encoded names need variables of their own, because the request keeps bare pointers into
    // them until run() returns.
    const QByteArray folderBytes = QFile::encodeName(folder);
    const QByteArray nameBytes = QFile::encodeName(fileName);
    UnzRequest r = request(archive);
    r.extractIndex = index;
    r.folder = folderBytes.constData();
    r.fileName = nameBytes.constData();
    r.mode = mode;
    r.flags = replace ? UNZ_REPLACE : 0;
    const int status = run(r);
    if (status == UNZ_OK)
        return;
    // Only these two results blame the package. Any other failure, such as one while writing, is
    // reported as a problem of the installation.
    if (status == UNZ_DAMAGED || status == UNZ_UNSUPPORTED)
        throw refusal(r, status);
    throw TError(
        QStringLiteral("The screensaver could not be installed: %1").arg(messageOf(r, status)));
}

// ---- Choosing and installing the screensaver ----

long chooseScreensaverEntry(const QList<TZipEntryInfo>& entries)
{
    const QString refused = QStringLiteral("This setup package can't be installed: its archive "
                                           "holds an entry named \"%1\", %2.");
    // Every name is checked before the entries are counted, so a bad name is reported even when
    // the number of entries is wrong too. Names with a slash would all fail the folder test below;
    // the tests ahead of it give a more exact reason and also catch "C:x.scr" and "..", which have
    // none.
    for (const TZipEntryInfo& entry : entries) {
        const QByteArray& n = entry.name;
        const QString shown = QString::fromUtf8(n).replace(QChar(0), QStringLiteral("\\0"));
        if (n.contains('\0'))
            throw TError(refused.arg(shown, QStringLiteral("which contains a zero byte")));
        if (n.startsWith('/') || n.startsWith('\\') ||
            (n.size() >= 2 && n.at(1) == ':' && QChar::fromLatin1(n.at(0)).isLetter()))
            throw TError(refused.arg(shown, QStringLiteral("which is an absolute path")));
        if (n == ".." || n.startsWith("../") || n.startsWith("..\\") || n.contains("/..") ||
            n.contains("\\.."))
            throw TError(refused.arg(shown, QStringLiteral("which leads out of its folder")));
        if (n.contains('/') || n.contains('\\'))
            throw TError(refused.arg(shown, QStringLiteral("which has a folder part")));
        if (n.isEmpty() || n == ".")
            throw TError(refused.arg(shown, QStringLiteral("which is no file name")));
        for (const char c : n)
            if (uchar(c) < 0x20 || uchar(c) == 0x7f)
                throw TError(refused.arg(shown, QStringLiteral("which contains control "
                                                               "characters")));
    }
    int screensavers = 0;
    // The length must exceed 4 so that a bare ".scr", which would leave an empty title, doesn't
    // count.
    for (const TZipEntryInfo& entry : entries)
        if (entry.name.size() > 4 && entry.name.toLower().endsWith(".scr"))
            ++screensavers;
    if (entries.size() != 1 || screensavers != 1)
        throw TError(
            QStringLiteral("This setup package can't be installed: its archive holds "
                           "%1 %2 and %3 screensaver (.scr) files; a setup package "
                           "holds exactly one screensaver and nothing else.")
                .arg(entries.size())
                .arg(entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
                .arg(screensavers));
    // The designer's rule for the name, so that what it builds installs.
    const QString fileName = QFile::decodeName(entries.front().name);
    if (const QString problem = setupNameProblem(screensaverTitle(fileName)); !problem.isEmpty())
        throw TError(QStringLiteral("This setup package can't be installed: %1.").arg(problem));
    // Exactly one entry has passed, so its index can only be 0.
    return 0;
}

QString screensaverTitle(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".scr"), Qt::CaseInsensitive) ? fileName.chopped(4)
                                                                          : fileName;
}

// fileName must be set before this call, since the target is joined from it. planInstall sets it
// and leaves the folder empty; a change of folder has to go through here, or folder and target
// would disagree.
void TInstallPlan::setFolder(const QString& path)
{
    folder = QDir::cleanPath(path);
    target = folder + QLatin1Char('/') + fileName;
}

TInstallPlan planInstall(const TUnzipLibrary& library, QByteArrayView archive)
{
    const QList<TZipEntryInfo> entries = library.list(archive);
    TInstallPlan plan;
    plan.index = chooseScreensaverEntry(entries);
    // Reading the entry through now means that a damaged package is refused before the caller
    // creates any folder.
    library.verify(archive, plan.index);
    plan.fileName = QFile::decodeName(entries.at(plan.index).name);
    plan.title = screensaverTitle(plan.fileName);
    return plan;
}

void runInstall(const TUnzipLibrary& library, QByteArrayView archive, const TInstallPlan& plan,
                bool replace)
{
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(plan.folder))
        throw TError(QStringLiteral("The screensaver could not be installed: the folder %1 "
                                    "can't be created.")
                         .arg(plan.folder));
    // Mode 0755 makes the file executable, as it is started directly as a command.
    library.extract(archive, plan.index, plan.folder, plan.fileName, 0755, replace);
}

// ---- XScreenSaver ----

QString xscreensaverSettingsPath()
{
    return QDir::homePath() + QStringLiteral("/.xscreensaver");
}

QString xscreensaverDefaultsPath()
{
    // A set variable settles the matter: if it names no file, the answer is empty and the system's
    // places are not searched.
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
    // A name that is already plain is returned unchanged, and installXScreenSaverName takes that
    // equality as the sign that no link is needed.
    const QByteArray bytes = QFile::encodeName(fileName);
    if (isPlainPath(bytes) && !bytes.contains('/'))
        return fileName;
    QByteArray stem = bytes;
    if (stem.toLower().endsWith(".scr"))
        stem.chop(4);
    QByteArray plain;
    // A run of other characters becomes a single underscore: "My  Saver!.scr" gives "My_Saver_",
    // then a dash, eight hex digits from the hash of the full name, and ".scr".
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
    // A link that already leads to the target is left alone, so installing again doesn't touch it.
    if (QFileInfo(link).isSymLink() && QFileInfo(link).symLinkTarget() == plan.target)
        return link;
    // A fresh link renamed over the old name: the name always leads somewhere.
    const QString temporary = link + QStringLiteral(".new");
    // symlink() fails when the name exists, so a leftover from an interrupted run has to go first.
    QFile::remove(temporary);
    // The link holds the bare file name, which is resolved in the link's own folder, so the pair
    // still works if the folder is moved.
    const QByteArray from = QFile::encodeName(plan.fileName);
    if (symlink(from.constData(), QFile::encodeName(temporary).constData()) != 0 ||
        rename(QFile::encodeName(temporary).constData(), QFile::encodeName(link).constData()) !=
            0) {
        // Saved before the clean-up below, which may change errno.
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(temporary);
        throw TError(
            QStringLiteral("The name %1 for XScreenSaver could not be made: %2").arg(link, reason));
    }
    return link;
}

QByteArray xscreensaverCommand(const QString& commandPath)
{
    // The empty answer for a relative or awkward path is what callers test for: the list edit
    // turns it into CantQuote.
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
    // Backslashes pair up as escaped ones, so "a\" continues while "a\\" ends with a literal
    // backslash and does not.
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

// The name as the list writes it: between double quotes, which it can't
// hold, and with the file's backslash escape doubled.
QByteArray listName(const QString& title)
{
    QByteArray name = title.toUtf8();
    // A control character such as a line break would split the entry, so such a title yields an
    // empty name and listEntry then writes the command without one.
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
    // A tab at column 9 leads to 16. Bytes are counted, so a UTF-8 letter of two bytes takes two
    // columns.
    for (const char c : text)
        col = c == '\t' ? (col / 8 + 1) * 8 : col + 1;
    return col;
}

// Tabs, then spaces, from column `from` to column `to`, as the settings
// program lays its list out.
QByteArray padTo(int from, int to)
{
    QByteArray out;
    // Tabs go up to the last tab stop at or before `to`, spaces do the rest: from 9 to 77 that is
    // eight tabs to column 72 and five spaces. Nothing is added when `from` is already at or past
    // `to`.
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
        // For the name Waves without flags, the length is 7 with its quotes: padding to column 25
        // ends it at 32, and the command follows at 34. A name too long for that gets one space
        // before it and pushes the command to the right.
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
    // Each entry's line ends in a continuing backslash, so the empty line is needed to end the
    // resource; without it, the next setting would be read as part of the list.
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
    // Joins the continued lines into one value, dropping each continuing backslash. If the list
    // was not found, the loop doesn't run, the value stays empty and so does the result.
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
    // A word counts as a flag only if it runs straight into a colon. The scan stops at a quote or
    // space, so a colon later in the name or command is not mistaken for one.
    qsizetype word = 0;
    while (word < rest.size() && rest.at(word) != ':' && rest.at(word) != '"' &&
           !std::isspace(uchar(rest.at(word))))
        ++word;
    if (word < rest.size() && rest.at(word) == ':') {
        // Without a leading dash two spaces take its place, so "GL:" starts in the same column for
        // enabled and disabled entries.
        flags += (flags.isEmpty() ? "  " : " ") + rest.left(word + 1) + ' ';
        rest = rest.mid(word + 1).trimmed();
    }
    QByteArray name;
    if (rest.startsWith('"')) {
        // With no closing quote, all that is left becomes the name and the command is empty.
        const qsizetype close = rest.indexOf('"', 1);
        name = rest.mid(1, close < 0 ? -1 : close - 1);
        rest = close < 0 ? QByteArray() : rest.mid(close + 1).trimmed();
    }
    QByteArray command = rest.simplified();
    return listEntry(flags, name, command);
}
} // namespace

// Finds the lines of the `programs:` resource, looks for the path in them, and otherwise replaces
// just the last of these lines with one or two that include the new entry. Only the outcome Added
// comes with text to write.
XScreenSaverResult addToXScreenSaverList(const QByteArray& settings, const QString& title,
                                         const QString& commandPath)
{
    XScreenSaverResult result;
    const QByteArray command = xscreensaverCommand(commandPath);
    if (command.isEmpty()) {
        result.outcome = XScreenSaverEdit::CantQuote;
        return result;
    }
    // Lines with their line ends, so that joining them gives the file back.
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < settings.size();) {
        qsizetype end = settings.indexOf('\n', start);
        end = end < 0 ? settings.size() : end + 1;
        lines.append(settings.mid(start, end - start));
        start = end;
    }
    qsizetype first = -1;
    // Continued lines are passed over together with their first, so that "programs:" inside
    // another setting's value isn't taken for the list.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isProgramsLine(lines.at(i))) {
            first = i;
            break;
        }
        // Skip over other multi-line resources.
        while (continues(withoutLineEnd(lines.at(i))) && i + 1 < lines.size())
            ++i;
    }
    if (first < 0)
        return result;
    qsizetype last = first;
    while (continues(withoutLineEnd(lines.at(last))) && last + 1 < lines.size())
        ++last;
    const QByteArray path = QFile::encodeName(commandPath);
    for (qsizetype i = first; i <= last; ++i) {
        // The added space gives a path at the very end of a line something to be followed by.
        // Asking for a space, tab or backslash after the path keeps "/s/a.scr" from being found in
        // "/s/a.scr.old".
        const QByteArray line = withoutLineEnd(lines.at(i)) + ' ';
        for (const char after : {' ', '\t', '\\'})
            if (line.contains(path + after)) {
                result.outcome = XScreenSaverEdit::AlreadyListed;
                return result;
            }
    }

    // Ours goes last: the user's `selected:` counts entries from the top.
    const QByteArray entry = listEntry(QByteArray(), listName(title), command);
    // The new lines copy the line ends of the list's first line, so a file with CRLF keeps them.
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
        // The list's last line may already end its entry with a written "\n". Chopping the n and
        // counting backslashes tells that from "\\n", an escaped backslash before a plain n, which
        // does not end an entry.
        const bool ended = trimmed.endsWith("\\n") && continues(trimmed.chopped(1));
        QByteArray head = lastBody;
        // A bare "programs:" has no entry to end yet, so it gets just a tab. Otherwise "programs:
        // a --root" becomes "programs: a --root \n\", and the new entry follows on its own line.
        if (last == first && trimmed.endsWith(':'))
            head += '\t';
        else if (!ended)
            head += " \\n";
        replacement << head + '\\' + eol;
        // If the file ended without a line end, the new last line has none either.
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
    // The system's entries come first and keep their names as written, already escaped; only the
    // new title goes through listName.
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
    // A file that exists but can't be opened gives false, while a missing one counts as having a
    // list if the defaults can supply it. The check further down uses a plain absolute path, so
    // the edit can't stop early with CantQuote.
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
        // Closed before the same path is replaced below. A file that exists but can't be read
        // takes neither branch, so it is not overwritten by a new one.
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
    // Write through a symbolic link (kept dot files) to the file it names.
    const QString target = QFileInfo(settingsPath).canonicalFilePath();
    // canonicalFilePath() is empty for a file that doesn't exist yet, and then the given path is
    // used. QSaveFile writes to a temporary file and replaces the old one at commit(), so a failed
    // write leaves the user's settings as they were.
    QSaveFile out(target.isEmpty() ? settingsPath : target);
    if (!out.open(QIODevice::WriteOnly) || out.write(edit.text) != edit.text.size() ||
        !out.commit())
        throw TError(
            QStringLiteral("%1 could not be updated: %2").arg(settingsPath, out.errorString()));
    return XScreenSaverEdit::Added;
}

} // namespace tlm
