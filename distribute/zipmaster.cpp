#include "distribute/zipmaster.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/mediamodule/zipmodule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace tlm {

namespace {

// A screensaver is a program: unpacked, it must run, and only its owner may
// change it. Other files keep being plain data.
quint32 entryMode(const QFileInfo& file)
{
    const bool program = file.suffix().compare(QLatin1String("scr"), Qt::CaseInsensitive) == 0 ||
                         file.isExecutable();
    return program ? 0755 : 0644;
}

} // namespace

TZipMaster::TZipMaster(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ZipMaster"));
}

void TZipMaster::report(const QString& cause)
{
    m_lastError = cause;
    errorBox(QStringLiteral("Error while writing the archive %1: %2").arg(ZipFilename, cause));
}

void TZipMaster::progress(int kind, const QString& name, qint64 size)
{
    if (OnProgress)
        OnProgress(this, kind, name, size);
}

void TZipMaster::toCaller(const std::function<void()>& call, bool wait)
{
    if (QThread::currentThread() == m_caller)
        call();
    else
        QMetaObject::invokeMethod(this, call,
                                  wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void TZipMaster::runAside(const std::function<void()>& work)
{
    // Only the thread of a running application keeps handling events; any
    // other caller simply waits.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || m_caller != app->thread() || m_caller != thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::thread worker([this, &work, &loop] {
        work();
        // After every progress call posted before it.
        QMetaObject::invokeMethod(
            this, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The window keeps drawing and its timers run; what the user does waits
    // until the archive is written.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

int TZipMaster::Add()
{
    m_lastError.clear();
    m_caller = QThread::currentThread();
    std::vector<TZipEntrySpec> files;
    for (const QString& spec : FSpecArgs) {
        const QFileInfo info(spec);
        if (!info.isFile()) {
            report(QStringLiteral("cannot find the file %1").arg(spec));
            continue;
        }
        if (info.fileName().startsWith(QLatin1Char('.')) && !(AddOptions & AddHiddenFiles))
            continue;
        TZipEntrySpec p;
        p.path = info.absoluteFilePath();
        if (AddOptions & AddDirNames) {
            p.name = QDir::fromNativeSeparators(info.filePath());
            while (p.name.startsWith(QLatin1Char('/')))
                p.name.remove(0, 1);
        } else {
            p.name = info.fileName();
        }
        p.size = info.size();
        p.mtime = (AddOptions & AddZipTime) ? info.lastModified().toSecsSinceEpoch()
                                            : QDateTime::currentSecsSinceEpoch();
        p.mode = entryMode(info);
        files.push_back(p);
    }
    if (ZipFilename.isEmpty()) {
        report(QStringLiteral("no archive name given"));
        files.clear();
    }
    int added = 0;
    if (!files.empty()) {
        QString error;
        std::unique_ptr<TZipArchive> archive;
        try {
            archive = zipModule().create(ZipFilename, &error);
        } catch (const TError& e) {
            error = e.message();
        }
        if (!archive) {
            report(error);
        } else {
            // Steps of 32768 bytes over the whole batch; each file contributes
            // its size div 32768, reached when it is done.
            qint64 stepsBefore = 0;
            qint64 stepsDone = 0;
            auto stepTo = [&](qint64 target) {
                while (stepsDone < target) {
                    ++stepsDone;
                    progress(ProgressUpdate);
                }
            };
            const int level = qBound(0, AddCompLevel, 9);
            bool ok = true;
            QString failure; // the cause a deflated entry met, set while the archive is written
            for (const TZipEntrySpec& p : files) {
                TZipAdded outcome = TZipAdded::Added;
                if (level == 0) {
                    progress(NewFile, p.path, p.size);
                    outcome = archive->add(p, 0, {}, {}, &failure, &error);
                    stepTo(stepsBefore + p.size / kStepBytes);
                } else {
                    // Deflated while the archive is written, file after file:
                    // each one's progress comes as it is read.
                    auto opening = [this, path = p.path, size = p.size] {
                        toCaller([this, path, size] { progress(NewFile, path, size); }, true);
                    };
                    auto progressed = [this, &stepTo, before = stepsBefore](qint64 done) {
                        toCaller([&stepTo, before, done] { stepTo(before + done / kStepBytes); },
                                 false);
                    };
                    outcome = archive->add(p, level, opening, progressed, &failure, &error);
                }
                stepsBefore += p.size / kStepBytes;
                if (outcome == TZipAdded::NotAdded) {
                    report(QStringLiteral("cannot add %1: %2").arg(p.path, error));
                    ok = false;
                    break;
                }
                if (outcome == TZipAdded::NotSetUp) {
                    report(QStringLiteral("cannot set up %1: %2").arg(p.path, error));
                    ok = false;
                    break;
                }
            }
            if (ok) {
                bool closed = false;
                runAside([&closed, &archive, &error] { closed = archive->close(&error); });
                // An archive that was not written is given up as it goes.
                if (!closed)
                    report(failure.isEmpty() ? error : failure);
                else
                    added = int(files.size());
            }
        }
    }
    progress(EndOfBatch);
    return added;
}

} // namespace tlm
