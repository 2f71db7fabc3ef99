#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

namespace tlm {

// The zip writer of the builds: adds the listed files to the archive at
// ZipFilename, each under its bare file name, deflated at AddCompLevel, and
// reports progress through OnProgress. Written on libzip, in the zip module.
// An existing archive at ZipFilename is replaced, never extended; the new one
// is put in place only once it is complete.
//
// It reports its own failures in its own message box (title "Tessaloom Error", naming the archive
// and the cause) and never raises: the caller goes on as if the archive had been written.
class TZipMaster : public QObject {
    Q_OBJECT
public:
    enum AddOption : int {
        AddDirNames = 1,    // keep the folder part of each name (off: bare names)
        AddZipTime = 2,     // entries carry their files' modification time
        AddHiddenFiles = 4, // hidden files (".name") are added too
    };

    // Progress kinds: 0 a file is about to be added (name and size set), 1
    // one step of 32768 bytes of it processed (blank name, size 0), 2 the
    // batch has ended.
    enum ProgressKind : int { NewFile = 0, ProgressUpdate = 1, EndOfBatch = 2 };
    using ProgressEvent = std::function<void(QObject* Sender, int ProgrType,
                                             const QString& Filename, qint64 FileSize)>;

    static constexpr qint64 kStepBytes = 32768;

    explicit TZipMaster(QObject* parent = nullptr);

    int AddCompLevel = 9;
    int AddOptions = 0;
    bool Verbose = false;
    bool Trace = false;
    QStringList FSpecArgs;
    QString ZipFilename;
    ProgressEvent OnProgress;

    // The zip engine is a module loaded with the first archive of the run
    // (platform/mediamodule/zipmodule.h); these only mark the span of one.
    void Load_Zip_Dll() { m_loaded = true; }
    void Unload_Zip_Dll() { m_loaded = false; }
    bool zipDllLoaded() const { return m_loaded; }

    // Adds FSpecArgs to ZipFilename. Returns the number of files added
    // (failures have been shown already).
    int Add();

    // The last failure, for callers that want it besides the box.
    QString lastError() const { return m_lastError; }

private:
    void report(const QString& cause);
    void progress(int kind, const QString& name = QStringLiteral(" "), qint64 size = 0);
    // Runs `call` on the thread that called Add(), in order with the other
    // calls, waiting for it when `wait` is set.
    void toCaller(const std::function<void()>& call, bool wait);
    // Runs `work` (writing the archive) on a thread of its own while a GUI
    // caller keeps drawing; on any other caller, in place.
    void runAside(const std::function<void()>& work);

    bool m_loaded = false;
    QString m_lastError;
    QThread* m_caller = nullptr;
};

} // namespace tlm
