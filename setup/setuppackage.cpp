#include "setup/setuppackage.h"

#include "platform/errors.h"
#include "platform/regularfile.h"
#include "setup/unzdll.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

void TUnzipLibrary::verify(QByteArrayView archive, long index,
                           const std::function<bool(const char* data, size_t size)>& onData) const
{
    UnzRequest r = request(archive);
    r.extractIndex = index;
    r.flags = UNZ_TEST;
    if (onData) {
        r.context = const_cast<std::function<bool(const char*, size_t)>*>(&onData);
        r.onData = [](void* context, const void* data, size_t size) {
            const auto& see =
                *static_cast<const std::function<bool(const char*, size_t)>*>(context);
            return see(static_cast<const char*>(data), size) ? 0 : 1;
        };
    }
    const int status = run(r);
    if (status != UNZ_OK)
        throw refusal(r, status);
}

void TUnzipLibrary::extract(QByteArrayView archive, long index, const QString& folder,
                            const QString& fileName, unsigned mode, bool replace) const
{
    if (!extractIfAbsent(archive, index, folder, fileName, mode, replace))
        throw TError(QStringLiteral("The screensaver could not be installed: %1/%2 exists "
                                    "already.")
                         .arg(folder, fileName));
}

bool TUnzipLibrary::extractIfAbsent(QByteArrayView archive, long index, const QString& folder,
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
        return true;
    if (status == UNZ_EXISTS)
        return false;
    if (status == UNZ_DAMAGED || status == UNZ_UNSUPPORTED)
        throw refusal(r, status);
    throw TError(
        QStringLiteral("The screensaver could not be installed: %1").arg(messageOf(r, status)));
}

} // namespace tlm
