#include "setup/setuppackage.h"

#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/setupname.h"
#include "setup/unzdll.h"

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
    if (uchar* mapped = m_file.map(0, size)) {
        m_bytes = QByteArrayView(reinterpret_cast<const char*>(mapped), size);
    } else {
        m_copy = m_file.readAll();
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
    const QString writeError = left != 0 ? QString::fromLocal8Bit(strerror(errno)) : QString();
    if (left == 0)
        m_handle = dlopen(loadPath.constData(), RTLD_NOW | RTLD_LOCAL);
    const QString reason = left != 0  ? writeError
                           : m_handle ? QString()
                                      : QString::fromLocal8Bit(dlerror());
    if (!temporary.isEmpty())
        unlink(temporary.constData());
    close(fd);
    if (!m_handle)
        throw TError(
            kDamaged.arg(QStringLiteral("its unzip library can't be loaded (%1).").arg(reason)));
    m_entry = dlsym(m_handle, UNZ_ENTRY_POINT);
    if (!m_entry) {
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
    request.structSize = sizeof(UnzRequest);
    return reinterpret_cast<UnzDllExecFn>(m_entry)(&request);
}

namespace {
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
    r.flags = UNZ_TEST;
    const int status = run(r);
    if (status != UNZ_OK)
        throw refusal(r, status);
}

void TUnzipLibrary::extract(QByteArrayView archive, long index, const QString& folder,
                            const QString& fileName, unsigned mode, bool replace) const
{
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
    return 0;
}

QString screensaverTitle(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".scr"), Qt::CaseInsensitive) ? fileName.chopped(4)
                                                                          : fileName;
}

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
    library.verify(archive, plan.index);
    plan.fileName = QFile::decodeName(entries.at(plan.index).name);
    plan.title = screensaverTitle(plan.fileName);
    return plan;
}

void runInstall(const TUnzipLibrary& library, QByteArrayView archive, const TInstallPlan& plan,
                bool replace)
{
    if (!QDir().mkpath(plan.folder))
        throw TError(QStringLiteral("The screensaver could not be installed: the folder %1 "
                                    "can't be created.")
                         .arg(plan.folder));
    library.extract(archive, plan.index, plan.folder, plan.fileName, 0755, replace);
}

// ---- XScreenSaver ----

QString xscreensaverSettingsPath()
{
    return QDir::homePath() + QStringLiteral("/.xscreensaver");
}

QByteArray xscreensaverCommand(const QString& screensaverPath)
{
    const QByteArray path = QFile::encodeName(screensaverPath);
    bool plain = !path.isEmpty();
    for (const char c : path) {
        const uchar u = uchar(c);
        // Backslashes are escapes of the resource file, quotes would need
        // nesting, control characters break the line.
        if (u < 0x20 || u == 0x7f || c == '\\' || c == '\'')
            return {};
        if (!(std::isalnum(u) || strchr("/._-+,@%", c)))
            plain = false;
    }
    return (plain ? path : "'" + path + "'") + " --root";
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
} // namespace

XScreenSaverResult addToXScreenSaverList(const QByteArray& settings, const QString& title,
                                         const QString& screensaverPath)
{
    XScreenSaverResult result;
    const QByteArray command = xscreensaverCommand(screensaverPath);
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
    auto body = [](const QByteArray& line) {
        QByteArray b = line;
        while (b.endsWith('\n') || b.endsWith('\r'))
            b.chop(1);
        return b;
    };
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isProgramsLine(lines.at(i))) {
            first = i;
            break;
        }
        // Skip over other multi-line resources.
        while (continues(body(lines.at(i))) && i + 1 < lines.size())
            ++i;
    }
    if (first < 0)
        return result;
    qsizetype last = first;
    while (continues(body(lines.at(last))) && last + 1 < lines.size())
        ++last;
    const QByteArray path = QFile::encodeName(screensaverPath);
    for (qsizetype i = first; i <= last; ++i) {
        if (lines.at(i).contains(path)) {
            result.outcome = XScreenSaverEdit::AlreadyListed;
            return result;
        }
    }

    QByteArray name = title.toUtf8();
    bool nameUsable = !name.isEmpty();
    for (const char c : name)
        if (uchar(c) < 0x20 || c == '"' || c == '\\')
            nameUsable = false;
    const QByteArray entry = (nameUsable ? "\"" + name + "\"  " : QByteArray()) + command;
    const QByteArray eol = lines.at(first).endsWith("\r\n") ? "\r\n" : "\n";
    QByteArray indent = "\t\t";
    if (last > first) {
        const QByteArray& next = lines.at(first + 1);
        qsizetype n = 0;
        while (n < next.size() && (next.at(n) == ' ' || next.at(n) == '\t'))
            ++n;
        if (n > 0)
            indent = next.left(n);
    }

    const QByteArray head = body(lines.at(first));
    QList<QByteArray> replacement;
    if (continues(head)) {
        // "programs: \" followed by entries: ours goes first.
        replacement << lines.at(first) + (lines.at(first).endsWith('\n') ? QByteArray() : eol);
        const bool more = last > first;
        replacement << indent + entry + (more ? " \\n\\" : " \\n") + eol;
    } else {
        // Everything on one line: "programs:" and perhaps one entry.
        const qsizetype colon = head.indexOf(':');
        const QByteArray rest = head.mid(colon + 1).trimmed();
        replacement << head.left(colon + 1) + "\t\\" + eol;
        if (rest.isEmpty()) {
            replacement << indent + entry + " \\n" + eol;
        } else {
            replacement << indent + entry + " \\n\\" + eol;
            replacement << indent + rest + (lines.at(first).endsWith('\n') ? eol : QByteArray());
        }
    }
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == first)
            for (const QByteArray& r : replacement)
                out += r;
        else
            out += lines.at(i);
    }
    result.outcome = XScreenSaverEdit::Added;
    result.text = out;
    return result;
}

bool hasXScreenSaverList(const QString& settingsPath)
{
    QFile file(settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read as the edit would read it.
    return addToXScreenSaverList(file.readAll(), QString(), QStringLiteral("/x.scr")).outcome !=
           XScreenSaverEdit::NoProgramsList;
}

XScreenSaverEdit addToXScreenSaverFile(const QString& settingsPath, const QString& title,
                                       const QString& screensaverPath)
{
    QFile in(settingsPath);
    if (!in.open(QIODevice::ReadOnly))
        return XScreenSaverEdit::NoProgramsList;
    const XScreenSaverResult edit = addToXScreenSaverList(in.readAll(), title, screensaverPath);
    in.close();
    if (edit.outcome != XScreenSaverEdit::Added)
        return edit.outcome;
    // Write through a symbolic link (kept dot files) to the file it names.
    const QString target = QFileInfo(settingsPath).canonicalFilePath();
    QSaveFile out(target.isEmpty() ? settingsPath : target);
    if (!out.open(QIODevice::WriteOnly) || out.write(edit.text) != edit.text.size() ||
        !out.commit())
        throw TError(
            QStringLiteral("%1 could not be updated: %2").arg(settingsPath, out.errorString()));
    return XScreenSaverEdit::Added;
}

} // namespace tlm
