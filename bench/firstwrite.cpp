// Preloaded into a program a bench runs (LD_PRELOAD): notes when the
// program first writes to a regular file in the folder
// TESSALOOM_FIRST_WRITE_DIR, as a CLOCK_MONOTONIC time in nanoseconds
// written to the file TESSALOOM_FIRST_WRITE_LOG. The bench takes its own
// clock just before it starts the program, so the difference is the time
// from the process start to the first byte written to the target. An
// unnamed temporary file made in that folder counts as being in it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::atomic<bool> noted{false};

void noteWrite(int fd)
{
    if (noted.load(std::memory_order_relaxed))
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* dir = std::getenv("TESSALOOM_FIRST_WRITE_DIR");
    const char* log = std::getenv("TESSALOOM_FIRST_WRITE_LOG");
    struct stat st {};
    if (!dir || !log || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    const size_t dirLength = std::strlen(dir);
    if (n <= 0 || size_t(n) <= dirLength || std::strncmp(path, dir, dirLength) != 0 ||
        path[dirLength] != '/')
        return;
    if (noted.exchange(true))
        return;
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    const int out = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
        // The system call itself: this library's own write() notes writes.
        syscall(SYS_write, out, line, size_t(length));
        close(out);
    }
}

template <class F> F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    noteWrite(fd);
    return real(fd, data, size);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    noteWrite(fd);
    return real(fd, data, size, offset);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    noteWrite(fd);
    return real(fd, data, size, offset);
}

ssize_t writev(int fd, const iovec* parts, int count)
{
    static const auto real = next<ssize_t (*)(int, const iovec*, int)>("writev");
    noteWrite(fd);
    return real(fd, parts, count);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t size,
                        unsigned int flags)
{
    static const auto real =
        next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    noteWrite(out);
    return real(in, inOffset, out, outOffset, size, flags);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t size)
{
    static const auto real = next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    noteWrite(out);
    return real(out, in, offset, size);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t size)
{
    static const auto real = next<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
    noteWrite(out);
    return real(out, in, offset, size);
}

} // extern "C"
