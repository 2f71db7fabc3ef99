#pragma once

#include "formats/setuplayout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct UnzRequest;

namespace tlm {

// The package's regions, as the designer writes them.
inline constexpr qint64 kSetupLibraryOffset = setuppackage::kLibraryOffset;
inline constexpr qint64 kSetupArchiveOffset = setuppackage::kArchiveOffset;
inline constexpr qint64 kSetupProgramRoom = setuppackage::kSetupRoom;
inline constexpr qint64 kSetupLibraryRoom = setuppackage::kLibraryRoom;

// The bytes of a package file, mapped while the object lives.
class TSetupPackage {
public:
    // Raises TError when the file can't be read or is too short to hold its
    // regions.
    explicit TSetupPackage(const QString& path);
    ~TSetupPackage();
    TSetupPackage(const TSetupPackage&) = delete;
    TSetupPackage& operator=(const TSetupPackage&) = delete;

    QByteArrayView bytes() const { return m_bytes; }
    QByteArrayView library() const
    {
        return m_bytes.sliced(kSetupLibraryOffset, kSetupLibraryRoom);
    }
    QByteArrayView archive() const { return m_bytes.sliced(kSetupArchiveOffset); }

private:
    QFile m_file;
    QByteArray m_copy; // when the file can't be mapped
    QByteArrayView m_bytes;
};

struct TZipEntryInfo {
    QByteArray name; // exactly as stored, zero bytes included
    qint64 size = 0;
};

// The unzip library, loaded from bytes held in memory (the package's own copy),
// never from a file that someone else could swap.
class TUnzipLibrary {
public:
    // Raises TError when the bytes are no loadable library of ours.
    explicit TUnzipLibrary(QByteArrayView image);
    ~TUnzipLibrary();
    TUnzipLibrary(const TUnzipLibrary&) = delete;
    TUnzipLibrary& operator=(const TUnzipLibrary&) = delete;

    // Raises TError for a damaged or unsupported archive.
    QList<TZipEntryInfo> list(QByteArrayView archive) const;
    // Inflates entry `index` and checks its size and CRC-32, writing nothing;
    // `onData`, when given, sees the data as they are checked and may stop
    // the check by returning false. Raises TError for damaged data.
    void verify(QByteArrayView archive, long index,
                const std::function<bool(const char* data, size_t size)>& onData = {}) const;
    // Extracts as extract() does; false when a file of that name is there
    // and `replace` is false.
    bool extractIfAbsent(QByteArrayView archive, long index, const QString& folder,
                         const QString& fileName, unsigned mode, bool replace) const;
    // Extracts entry `index` as `folder`/`fileName` with the permission bits
    // `mode`; without `replace` an existing file is refused. Raises TError;
    // on failure nothing is left in the folder.
    void extract(QByteArrayView archive, long index, const QString& folder, const QString& fileName,
                 unsigned mode, bool replace) const;

private:
    int run(UnzRequest& request) const;
    void* m_handle = nullptr;
    void* m_entry = nullptr;
};
} // namespace tlm
