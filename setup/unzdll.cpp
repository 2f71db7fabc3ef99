// The unzip library of the setup package: a small reader of ZIP archives in
// memory on zlib. It knows only what our packages need (stored and deflated
// entries in a single-part archive) and refuses everything else plainly.
#include "setup/unzdll.h"
#include "formats/littleendian.h"
#include "setupcore/plainname.h"

#include <zlib.h>

#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#define UNZ_EXPORT __declspec(dllexport)
#define UNZ_PRINTF(f, a) __attribute__((format(ms_printf, f, a)))
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#define UNZ_EXPORT __attribute__((visibility("default")))
#define UNZ_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

namespace {

using tlm::bytes::le16;
using tlm::bytes::le32;

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 0xffff;
constexpr size_t kMaxName = 255;

struct Archive {
    const unsigned char* data;
    size_t size;
    size_t centralOffset;
    size_t centralSize;
    long entries;
};

// The common methods this library does not read, named for the message.
const char* methodName(unsigned method)
{
    switch (method) {
    case 9:
        return " (Deflate64)";
    case 12:
        return " (BZip2)";
    case 14:
        return " (LZMA)";
    case 93:
        return " (Zstandard)";
    case 95:
        return " (XZ)";
    case 98:
        return " (PPMd)";
    default:
        return "";
    }
}

int fail(UnzRequest* r, int status, const char* format, ...) UNZ_PRINTF(3, 4);
int fail(UnzRequest* r, int status, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(r->message, sizeof r->message, format, args);
    va_end(args);
    return status;
}

// A name that can only mean one file in the target folder, by the rule of
// the setup programs for the system this library is built for.
bool plainName(const char* name, size_t length)
{
    using namespace tlm::setupcore;
    return checkFileName(name, length, kThisSystem, kMaxName).fault == NameFault::None;
}

int openArchive(UnzRequest* r, Archive& a)
{
    a.data = static_cast<const unsigned char*>(r->archive);
    a.size = r->archiveSize;
    if (a.size < kEndSize)
        return fail(r, UNZ_DAMAGED, "The archive is too short to be a ZIP archive (%lu bytes).",
                    static_cast<unsigned long>(a.size));
    // The end record is the last thing in the file, followed only by its comment.
    size_t end = 0;
    bool found = false;
    const size_t lowest = a.size > kEndSize + kMaxComment ? a.size - kEndSize - kMaxComment : 0;
    for (size_t pos = a.size - kEndSize + 1; pos-- > lowest;) {
        const unsigned char* p = a.data + pos;
        if (le32(p) == kEndSignature && pos + kEndSize + le16(p + 20) == a.size) {
            end = pos;
            found = true;
            break;
        }
    }
    if (!found)
        return fail(r, UNZ_DAMAGED,
                    "The archive has no ZIP end record; it is damaged or "
                    "truncated.");
    const unsigned char* e = a.data + end;
    if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != le16(e + 10))
        return fail(r, UNZ_UNSUPPORTED, "The archive is split over several parts.");
    a.entries = le16(e + 10);
    a.centralSize = le32(e + 12);
    a.centralOffset = le32(e + 16);
    if (a.entries == 0xffff || a.centralSize == 0xffffffffu || a.centralOffset == 0xffffffffu ||
        (end >= 20 && le32(e - 20) == kZip64LocatorSignature))
        return fail(r, UNZ_UNSUPPORTED, "The archive uses ZIP64 extensions.");
    if (a.centralOffset > end || a.centralSize > end - a.centralOffset)
        return fail(r, UNZ_DAMAGED,
                    "The archive's directory lies outside the archive; it is "
                    "damaged or truncated.");
    return UNZ_OK;
}

// Walks the central directory once, checking every record; reports entries
// through `visit` when given.
template <typename Visit> int walk(UnzRequest* r, const Archive& a, Visit visit)
{
    size_t pos = a.centralOffset;
    const size_t stop = a.centralOffset + a.centralSize;
    for (long i = 0; i < a.entries; ++i) {
        if (stop - pos < kCentralSize || le32(a.data + pos) != kCentralSignature)
            return fail(r, UNZ_DAMAGED, "Directory record %ld of the archive is damaged.", i + 1);
        const unsigned char* c = a.data + pos;
        const size_t recordSize = kCentralSize + le16(c + 28) + le16(c + 30) + le16(c + 32);
        if (stop - pos < recordSize)
            return fail(r, UNZ_DAMAGED, "Directory record %ld of the archive is damaged.", i + 1);
        UnzEntry entry;
        entry.name = reinterpret_cast<const char*>(c + kCentralSize);
        entry.nameLength = le16(c + 28);
        entry.flags = le16(c + 8);
        entry.method = le16(c + 10);
        entry.crc32 = le32(c + 16);
        entry.compressedSize = le32(c + 20);
        entry.size = le32(c + 24);
        const uint32_t local = le32(c + 42);
        if (entry.compressedSize == 0xffffffffu || entry.size == 0xffffffffu ||
            local == 0xffffffffu)
            return fail(r, UNZ_UNSUPPORTED, "The archive uses ZIP64 extensions.");
        if (le16(c + 34) != 0)
            return fail(r, UNZ_UNSUPPORTED, "The archive is split over several parts.");
        if (local >= a.centralOffset || entry.compressedSize > a.centralOffset - local)
            return fail(r, UNZ_DAMAGED, "Entry %ld of the archive lies outside its data.", i + 1);
        const int status = visit(i, entry, size_t(local));
        if (status != UNZ_OK)
            return status;
        pos += recordSize;
    }
    if (pos != stop)
        return fail(r, UNZ_DAMAGED, "The archive's directory does not match its end record.");
    return UNZ_OK;
}

#ifdef _WIN32
using Sink = HANDLE;
const Sink kNoSink = INVALID_HANDLE_VALUE;

const char* systemError()
{
    static char text[256];
    const DWORD code = GetLastError();
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                        0, text, sizeof text, nullptr))
        snprintf(text, sizeof text, "error %lu", static_cast<unsigned long>(code));
    for (size_t n = strlen(text); n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'); --n)
        text[n - 1] = 0;
    return text;
}

bool writeAll(Sink h, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : DWORD(size);
        DWORD n = 0;
        if (!WriteFile(h, data, chunk, &n, nullptr) || n == 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}
#else
using Sink = int;
const Sink kNoSink = -1;

const char* systemError()
{
    return strerror(errno);
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}
#endif

// Writes the entry's data to `fd` (nowhere when it is kNoSink), checking its
// size and CRC-32.
int inflateTo(UnzRequest* r, Sink fd, const UnzEntry& entry, const unsigned char* in,
              const char* shown)
{
    unsigned char buffer[32768];
    uLong crc = crc32(0, nullptr, 0);
    uint64_t written = 0;
    if (entry.method == 0) {
        if (entry.compressedSize != entry.size)
            return fail(r, UNZ_DAMAGED, "The entry \"%s\" is damaged (its sizes disagree).", shown);
        for (uint64_t done = 0; done < entry.size;) {
            const uInt chunk = uInt(entry.size - done < (1u << 20) ? entry.size - done : 1u << 20);
            crc = crc32(crc, in + done, chunk);
            if (fd == kNoSink && r->onData && r->onData(r->context, in + done, chunk))
                return fail(r, UNZ_STOPPED, "The check of \"%s\" was stopped.", shown);
            if (fd != kNoSink && !writeAll(fd, in + done, chunk))
                return fail(r, UNZ_IO, "Writing \"%s\" failed: %s", shown, systemError());
            done += chunk;
        }
        written = entry.size;
    } else {
        z_stream z;
        memset(&z, 0, sizeof z);
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return fail(r, UNZ_IO, "The decompressor could not be started.");
        uint64_t left = entry.compressedSize;
        int status = Z_OK;
        z.next_in = const_cast<unsigned char*>(in);
        while (status != Z_STREAM_END) {
            if (z.avail_in == 0 && left > 0) {
                z.avail_in = uInt(left < (1u << 30) ? left : 1u << 30);
                left -= z.avail_in;
            }
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            status = inflate(&z, Z_NO_FLUSH);
            const size_t produced = sizeof buffer - z.avail_out;
            if (status != Z_OK && status != Z_STREAM_END) {
                inflateEnd(&z);
                return fail(r, UNZ_DAMAGED,
                            "The entry \"%s\" is damaged (its compressed data "
                            "are invalid or cut short).",
                            shown);
            }
            if (produced > entry.size - written) {
                inflateEnd(&z);
                return fail(r, UNZ_DAMAGED,
                            "The entry \"%s\" is damaged (it is longer than "
                            "recorded).",
                            shown);
            }
            crc = crc32(crc, buffer, uInt(produced));
            if (fd == kNoSink && r->onData && r->onData(r->context, buffer, produced)) {
                inflateEnd(&z);
                return fail(r, UNZ_STOPPED, "The check of \"%s\" was stopped.", shown);
            }
            if (fd != kNoSink && !writeAll(fd, buffer, produced)) {
                inflateEnd(&z);
                return fail(r, UNZ_IO, "Writing \"%s\" failed: %s", shown, systemError());
            }
            written += produced;
        }
        inflateEnd(&z);
    }
    if (written != entry.size)
        return fail(r, UNZ_DAMAGED, "The entry \"%s\" is damaged (it is shorter than recorded).",
                    shown);
    if (crc != entry.crc32)
        return fail(r, UNZ_DAMAGED, "The entry \"%s\" is damaged (its checksum does not match).",
                    shown);
    return UNZ_OK;
}

#ifndef _WIN32
// A temporary file of an install killed before it could clean up: ours
// (owned by this user, a regular file), named ".NAME.XXXXXXXX.part" for this
// NAME, unchanged for a minute and locked by no installer.
constexpr time_t kStalePartAge = 60;

void removeStaleParts(const char* folder, const char* name)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return;
    const int dfd = dirfd(dir);
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(dir)) {
        if (!tlm::setupcore::isPartFileOf(e->d_name, name))
            continue;
        const int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            now - st.st_mtime >= kStalePartAge && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(dfd, e->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

int openTemporary(char* path, size_t room, const char* folder, const char* name, mode_t mode)
{
    static unsigned counter = 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const unsigned tag = unsigned(now.tv_nsec) ^ unsigned(getpid()) << 12 ^ ++counter * 7919u;
        if (snprintf(path, room, "%s/.%s.%08x.part", folder, name, tag) >= int(room)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        // Created with the final bits (the umask applies), never over another file.
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Held while the file is written: a later install sees it is alive.
        if (fd >= 0)
            flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

#endif

int writeTarget(UnzRequest* r, const UnzEntry& entry, const unsigned char* data, const char* name,
                const char* shown);

int extract(UnzRequest* r, const Archive& a, const UnzEntry& entry, size_t local)
{
    char shown[kMaxName + 1];
    const size_t shownLength = entry.nameLength < kMaxName ? entry.nameLength : kMaxName;
    memcpy(shown, entry.name, shownLength);
    shown[shownLength] = 0;
    if (!plainName(entry.name, entry.nameLength))
        return fail(r, UNZ_BAD_NAME, "The entry name \"%s\" is not a plain file name.", shown);
    char name[kMaxName + 1];
    if (r->fileName) {
        const size_t length = strlen(r->fileName);
        if (!plainName(r->fileName, length))
            return fail(r, UNZ_BAD_NAME, "The name \"%s\" is not a plain file name.", r->fileName);
        memcpy(name, r->fileName, length + 1);
    } else {
        memcpy(name, shown, shownLength + 1);
    }
    if (entry.flags & 1)
        return fail(r, UNZ_UNSUPPORTED, "The entry \"%s\" is encrypted.", shown);
    if (entry.method != 0 && entry.method != 8)
        return fail(r, UNZ_UNSUPPORTED, "The entry \"%s\" uses compression method %u%s.", shown,
                    unsigned(entry.method), methodName(entry.method));
    if (a.centralOffset - local < kLocalSize || le32(a.data + local) != kLocalSignature)
        return fail(r, UNZ_DAMAGED, "The entry \"%s\" is damaged (no local header).", shown);
    const unsigned char* h = a.data + local;
    const size_t dataStart = local + kLocalSize + le16(h + 26) + le16(h + 28);
    if (le16(h + 26) != entry.nameLength || memcmp(h + kLocalSize, entry.name, entry.nameLength))
        return fail(r, UNZ_DAMAGED, "The entry \"%s\" is damaged (its headers disagree).", shown);
    if (dataStart > a.centralOffset || entry.compressedSize > a.centralOffset - dataStart)
        return fail(r, UNZ_DAMAGED, "The entry \"%s\" is damaged (its data are cut short).", shown);
    if (r->flags & UNZ_TEST)
        return inflateTo(r, kNoSink, entry, a.data + dataStart, shown);
    if (!r->folder || !*r->folder)
        return fail(r, UNZ_BAD_REQUEST, "No target folder was given.");
    return writeTarget(r, entry, a.data + dataStart, name, shown);
}

#ifdef _WIN32
// UTF-8 to UTF-16 into `out` (room for `room` characters); false when the
// text is not UTF-8 or does not fit.
bool widen(const char* utf8, wchar_t* out, int room)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, room) > 0;
}

// Inflates into a temporary file in the folder, then moves it to its name:
// replacing only when asked, so a file of that name that appears meanwhile
// is never overwritten.
int writeTarget(UnzRequest* r, const UnzEntry& entry, const unsigned char* data, const char* name,
                const char* shown)
{
    char target[4096];
    if (snprintf(target, sizeof target, "%s\\%s", r->folder, name) >= int(sizeof target))
        return fail(r, UNZ_IO, "The target path is too long.");
    wchar_t wideTarget[4096];
    wchar_t folder[4096];
    if (!widen(target, wideTarget, 4096) || !widen(r->folder, folder, 4096))
        return fail(r, UNZ_BAD_NAME, "The name \"%s\" is not valid UTF-8.", target);
    if (!(r->flags & UNZ_REPLACE) && GetFileAttributesW(wideTarget) != INVALID_FILE_ATTRIBUTES)
        return fail(r, UNZ_EXISTS, "\"%s\" already exists.", target);
    wchar_t temporary[4200];
    HANDLE h = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        const unsigned long tag =
            GetTickCount() ^ (GetCurrentProcessId() << 12) ^ (attempt * 7919u);
        wsprintfW(temporary, L"%s\\.tessaloom.%08lx.part", folder, tag);
        h = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE)
        return fail(r, UNZ_IO, "Cannot create a file in \"%s\": %s", r->folder, systemError());
    int status = inflateTo(r, h, entry, data, shown);
    if (status == UNZ_OK && !FlushFileBuffers(h))
        status = fail(r, UNZ_IO, "Writing \"%s\" failed: %s", target, systemError());
    if (!CloseHandle(h) && status == UNZ_OK)
        status = fail(r, UNZ_IO, "Writing \"%s\" failed: %s", target, systemError());
    if (status == UNZ_OK) {
        const DWORD flags =
            MOVEFILE_WRITE_THROUGH | ((r->flags & UNZ_REPLACE) ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!MoveFileExW(temporary, wideTarget, flags))
            status = GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS
                         ? fail(r, UNZ_EXISTS, "\"%s\" already exists.", target)
                         : fail(r, UNZ_IO, "Cannot create \"%s\": %s", target, systemError());
    }
    if (status != UNZ_OK)
        DeleteFileW(temporary);
    return status;
}
#else
int writeTarget(UnzRequest* r, const UnzEntry& entry, const unsigned char* data, const char* name,
                const char* shown)
{
    char target[4096];
    char temporary[4096];
    if (snprintf(target, sizeof target, "%s/%s", r->folder, name) >= int(sizeof target))
        return fail(r, UNZ_IO, "The target path is too long.");
    struct stat st;
    if (!(r->flags & UNZ_REPLACE) && lstat(target, &st) == 0)
        return fail(r, UNZ_EXISTS, "\"%s\" already exists.", target);
    removeStaleParts(r->folder, name);
    const int fd =
        openTemporary(temporary, sizeof temporary, r->folder, name, mode_t(r->mode & 07777));
    if (fd < 0)
        return fail(r, UNZ_IO, "Cannot create a file in \"%s\": %s", r->folder, strerror(errno));
    int status = inflateTo(r, fd, entry, data, shown);
    if (status == UNZ_OK && fsync(fd) != 0)
        status = fail(r, UNZ_IO, "Writing \"%s\" failed: %s", target, strerror(errno));
    if (close(fd) != 0 && status == UNZ_OK)
        status = fail(r, UNZ_IO, "Writing \"%s\" failed: %s", target, strerror(errno));
    if (status == UNZ_OK) {
        int renamed;
        if (r->flags & UNZ_REPLACE) {
            renamed = rename(temporary, target);
        } else {
            renamed = renameat2(AT_FDCWD, temporary, AT_FDCWD, target, RENAME_NOREPLACE);
            // Folders whose file system can't rename without replacing: a hard
            // link refuses an existing target just the same.
            if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
                renamed = link(temporary, target);
                if (renamed == 0)
                    unlink(temporary);
            }
        }
        if (renamed != 0)
            status = errno == EEXIST
                         ? fail(r, UNZ_EXISTS, "\"%s\" already exists.", target)
                         : fail(r, UNZ_IO, "Cannot create \"%s\": %s", target, strerror(errno));
    }
    if (status != UNZ_OK)
        unlink(temporary);
    return status;
}
#endif

} // namespace

extern "C" UNZ_EXPORT int UnzDllExec(UnzRequest* r)
{
    if (!r || r->structSize != sizeof(UnzRequest))
        return UNZ_BAD_REQUEST;
    r->message[0] = 0;
    if (!r->archive && r->archiveSize > 0)
        return fail(r, UNZ_BAD_REQUEST, "No archive was given.");
    Archive a;
    int status = openArchive(r, a);
    if (status != UNZ_OK)
        return status;
    // Check the whole directory before reporting anything.
    status = walk(r, a, [](long, const UnzEntry&, size_t) { return int(UNZ_OK); });
    if (status != UNZ_OK)
        return status;
    if (r->onEntry) {
        status = walk(r, a, [r](long i, const UnzEntry& entry, size_t) {
            return r->onEntry(r->context, i, &entry)
                       ? fail(r, UNZ_STOPPED, "The listing was stopped.")
                       : int(UNZ_OK);
        });
        if (status != UNZ_OK)
            return status;
    }
    if (r->extractIndex < 0)
        return UNZ_OK;
    if (r->extractIndex >= a.entries)
        return fail(r, UNZ_NO_ENTRY, "The archive has no entry %ld.", r->extractIndex);
    return walk(r, a, [r, &a](long i, const UnzEntry& entry, size_t local) {
        return i == r->extractIndex ? extract(r, a, entry, local) : int(UNZ_OK);
    });
}
