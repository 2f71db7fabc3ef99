#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tlm {

// The zip archive writer (libzip) lives in a module of its own, loaded the
// first time an archive is written: libzip and the compression and crypto
// libraries it links cost every start of the program otherwise. writeArchive()
// is the program's interface to it.

// One file to put into an archive.
struct TZipEntrySpec {
    QString path;        // the file read
    QString name;        // its name in the archive
    qint64 size = 0;     // bytes of the file
    qint64 mtime = 0;    // seconds since the epoch
    quint32 mode = 0644; // Unix permission bits
};

enum class TZipAdded { Added, NotAdded, NotSetUp };

// One archive being written.
class TZipArchive {
public:
    virtual ~TZipArchive() = default;
    // Adds `entry` stored (level 0) or deflated at `level` while the archive
    // is written: then `opening` runs before the file is read and `progress`
    // with the bytes done, on the thread that closes the archive, and a
    // cause met while reading goes to `*failure`. On NotAdded or NotSetUp,
    // `*error` has the writer's reason.
    virtual TZipAdded add(const TZipEntrySpec& entry, int level, std::function<void()> opening,
                          std::function<void(qint64)> progress, QString* failure,
                          QString* error) = 0;
    // Writes the archive and puts it in place; false with the writer's
    // reason in `*error` when that failed. An archive destroyed unwritten
    // is given up: nothing is put in place.
    virtual bool close(QString* error) = 0;
};

class TZipModule {
public:
    // A new archive to be written at `path` (replacing a file there once it
    // is complete), or null with the writer's reason in `*error`.
    virtual std::unique_ptr<TZipArchive> create(const QString& path, QString* error) const = 0;

protected:
    ~TZipModule() = default;
};

constexpr int kZipModuleInterface = 1;

// Loads the module on first use. Raises TError naming the module and the
// loader's reason when it cannot be loaded.
const TZipModule& zipModule();

} // namespace tlm
