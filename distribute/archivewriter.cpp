#include "distribute/archivewriter.h"

#include "platform/errors.h"
#include "platform/mediamodule/zipmodule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QThread>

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

// Runs `work` (writing the archive) on a thread of its own while the
// application's thread keeps drawing; on any other thread, in place.
// `receiver` lives on the calling thread and takes the progress calls.
void runAside(QObject& receiver, const std::function<void()>& work)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::thread worker([&receiver, &work, &loop] {
        work();
        // After every progress call posted before it.
        QMetaObject::invokeMethod(
            &receiver, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The window keeps drawing and its timers run; what the user does waits
    // until the archive is written.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

ArchiveResult failed(const QString& path, const QString& cause)
{
    return {QStringLiteral("Error while writing the archive %1: %2").arg(path, cause)};
}

} // namespace

ArchiveResult writeArchive(const QStringList& files, const QString& path,
                           const std::function<void()>& step)
{
    if (path.isEmpty())
        return failed(path, QStringLiteral("no archive name given"));
    std::vector<TZipEntrySpec> entries;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (!info.isFile())
            return failed(path, QStringLiteral("cannot find the file %1").arg(file));
        TZipEntrySpec entry;
        entry.path = info.absoluteFilePath();
        entry.name = info.fileName();
        entry.size = info.size();
        entry.mtime = info.lastModified().toSecsSinceEpoch();
        entry.mode = entryMode(info);
        entries.push_back(entry);
    }
    QString error;
    std::unique_ptr<TZipArchive> archive;
    try {
        archive = zipModule().create(path, &error);
    } catch (const TError& e) {
        error = e.message();
    }
    if (!archive)
        return failed(path, error);

    // Steps over the whole batch; each file contributes its size div the
    // step, reached when it is done. Deflated entries are read while the
    // archive is written, on the writing thread: their steps come to the
    // caller's thread through `receiver`.
    QObject receiver;
    qint64 stepsDone = 0;
    auto stepTo = [&stepsDone, &step](qint64 target) {
        for (; stepsDone < target; ++stepsDone) {
            if (step)
                step();
        }
    };
    qint64 stepsBefore = 0;
    QString failure; // the cause a deflated entry met while the archive was written
    for (const TZipEntrySpec& entry : entries) {
        auto progressed = [&receiver, &stepTo, before = stepsBefore](qint64 done) {
            const qint64 target = before + done / kArchiveStepBytes;
            if (QThread::currentThread() == receiver.thread())
                stepTo(target);
            else
                QMetaObject::invokeMethod(
                    &receiver, [&stepTo, target] { stepTo(target); }, Qt::QueuedConnection);
        };
        const TZipAdded outcome = archive->add(entry, 9, {}, progressed, &failure, &error);
        stepsBefore += entry.size / kArchiveStepBytes;
        if (outcome == TZipAdded::NotAdded)
            return failed(path, QStringLiteral("cannot add %1: %2").arg(entry.path, error));
        if (outcome == TZipAdded::NotSetUp)
            return failed(path, QStringLiteral("cannot set up %1: %2").arg(entry.path, error));
    }
    bool closed = false;
    runAside(receiver, [&closed, &archive, &error] { closed = archive->close(&error); });
    // Steps posted by a writer that ran in place are delivered here.
    QCoreApplication::sendPostedEvents(&receiver);
    if (!closed)
        return failed(path, failure.isEmpty() ? error : failure);
    return {};
}

} // namespace tlm
