#include "engine/idlewatcherimage.h"

#include <QByteArray>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

// The watcher program's bytes, stripped, linked into the engine.
__asm__(".pushsection .rodata.tlm_idle_watcher,\"a\"\n"
        ".global tlm_idle_watcher_image\n"
        "tlm_idle_watcher_image:\n"
        ".incbin \"" TESSALOOM_IDLE_WATCHER_IMAGE "\"\n"
        ".global tlm_idle_watcher_image_end\n"
        "tlm_idle_watcher_image_end:\n"
        ".popsection\n");
extern "C" const char tlm_idle_watcher_image[];
extern "C" const char tlm_idle_watcher_image_end[];

namespace tlm::engine {

void execIdleWatcher(const IdleWatchOptions& options)
{
    const int fd = memfd_create("tessaloom-idle-watcher", MFD_CLOEXEC);
    if (fd < 0)
        return;
    const char* at = tlm_idle_watcher_image;
    while (at < tlm_idle_watcher_image_end) {
        const ssize_t written = ::write(fd, at, size_t(tlm_idle_watcher_image_end - at));
        if (written <= 0) {
            ::close(fd);
            return;
        }
        at += written;
    }
    std::vector<QByteArray> words{QByteArrayLiteral("tessaloom-idle-watcher"),
                                  QByteArray::number(options.idleMs),
                                  options.program.toLocal8Bit()};
    for (const QString& a : options.arguments)
        words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    fexecve(fd, argv.data(), environ);
    ::close(fd);
}

} // namespace tlm::engine
