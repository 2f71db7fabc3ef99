#pragma once

#include "formats/setuplayout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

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
    // Inflates entry `index` and checks its size and CRC-32, writing nothing.
    // Raises TError for damaged data.
    void verify(QByteArrayView archive, long index) const;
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

// The one screensaver of an archive's listing: every name must be a plain
// file name, and there must be exactly one entry, a ".scr" file. Returns its
// index; raises TError saying what is wrong otherwise.
long chooseScreensaverEntry(const QList<TZipEntryInfo>& entries);
// "Night Sky.scr" gives "Night Sky".
QString screensaverTitle(const QString& fileName);

// What a setup package will install, checked before anything is written.
struct TInstallPlan {
    QString title;    // "Night Sky"
    QString fileName; // "Night Sky.scr"
    QString folder;   // the system directory
    QString target;   // folder + "/" + fileName
    long index = -1;  // of the entry in the archive

    void setFolder(const QString& path);
};

// Reads and checks the archive, the screensaver's data included; the plan has
// no folder yet, so that nothing is created before the checks have passed.
TInstallPlan planInstall(const TUnzipLibrary& library, QByteArrayView archive);
// Writes the screensaver, executable, atomically (temporary file in the
// folder, renamed). Raises TError.
void runInstall(const TUnzipLibrary& library, QByteArrayView archive, const TInstallPlan& plan,
                bool replace);

// ---- XScreenSaver's list of programs (~/.xscreensaver) ----

QString xscreensaverSettingsPath();
// XScreenSaver's app-defaults file, which holds the system's list of
// programs; empty when XScreenSaver is not installed.
// $TESSALOOM_XSCREENSAVER_DEFAULTS names another.
QString xscreensaverDefaultsPath();
// The file name XScreenSaver's list can name for a screensaver: the name
// itself when it is plain (letters, digits, "._-+,@%"), else a plain name
// made from it ("Night Sky.scr" gives "Night_Sky-<8 hex digits>.scr").
QString xscreensaverFileName(const QString& fileName);
// Makes that plain name in the plan's folder (a symbolic link to the
// screensaver) when the screensaver's own name is not plain; returns the
// path the list names. Raises TError.
QString installXScreenSaverName(const TInstallPlan& plan);
// The command line of the list for the program at `commandPath`; empty when
// the path is not plain and absolute, for XScreenSaver takes a command's
// first word up to a space as the program it checks is installed.
QByteArray xscreensaverCommand(const QString& commandPath);

enum class XScreenSaverEdit { Added, AlreadyListed, NoProgramsList, CantQuote };
struct XScreenSaverResult {
    XScreenSaverEdit outcome = XScreenSaverEdit::NoProgramsList;
    QByteArray text; // the whole new file when Added
};

// Adds the program as the last entry of the "programs:" resource (so that
// the index in "selected:" still names the user's choice), named `title`
// and run with --root, leaving every other byte of the file as it was.
XScreenSaverResult addToXScreenSaverList(const QByteArray& settings, const QString& title,
                                         const QString& commandPath);
// Settings for a user who has none: the "*programs:" list of the app-defaults
// file `defaults`, laid out as XScreenSaver's settings program writes it, and
// ours at the end. Empty when the path can't be named.
QByteArray newXScreenSaverSettings(const QByteArray& defaults, const QString& title,
                                   const QString& commandPath);
// True when the file has a "programs:" list, or when there is no file and
// XScreenSaver's system list can start one.
bool hasXScreenSaverList(const QString& settingsPath);
// Edits the file in place, or writes it from the system list when there is
// none (atomically); raises TError when it can't be written.
XScreenSaverEdit addToXScreenSaverFile(const QString& settingsPath, const QString& title,
                                       const QString& commandPath);

} // namespace tlm
