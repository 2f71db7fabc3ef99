#include "distribute/zipmaster.h"

#include "platform/dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cmath>
#include <vector>

namespace tlm {

namespace {

struct Pending {
    QString path;
    QString name;
    qint64 size = 0;
    QDateTime modified;
};

// Turns libzip's fraction of the whole batch into steps of 32768 bytes.
struct StepCounter {
    TZipMaster* zip = nullptr;
    std::function<void()> step;
    qint64 total = 0;
    qint64 done = 0;

    void advanceTo(qint64 target)
    {
        target = std::min(target, total);
        while (done < target) {
            ++done;
            step();
        }
    }
};

void onZipProgress(zip_t*, double fraction, void* state)
{
    auto* counter = static_cast<StepCounter*>(state);
    counter->advanceTo(qint64(std::floor(fraction * double(counter->total))));
}

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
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

int TZipMaster::Add()
{
    m_lastError.clear();
    std::vector<Pending> files;
    for (const QString& spec : FSpecArgs) {
        const QFileInfo info(spec);
        if (!info.isFile()) {
            report(QStringLiteral("cannot find the file %1").arg(spec));
            continue;
        }
        if (info.fileName().startsWith(QLatin1Char('.')) && !(AddOptions & AddHiddenFiles))
            continue;
        Pending p;
        p.path = info.absoluteFilePath();
        if (AddOptions & AddDirNames) {
            p.name = QDir::fromNativeSeparators(info.filePath());
            while (p.name.startsWith(QLatin1Char('/')))
                p.name.remove(0, 1);
        } else {
            p.name = info.fileName();
        }
        p.size = info.size();
        p.modified = info.lastModified();
        files.push_back(p);
    }
    if (ZipFilename.isEmpty()) {
        report(QStringLiteral("no archive name given"));
        files.clear();
    }
    int added = 0;
    if (!files.empty()) {
        int error = 0;
        zip_t* archive =
            zip_open(QFile::encodeName(ZipFilename).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) {
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            report(zipErrorText(&e));
            zip_error_fini(&e);
        } else {
            StepCounter counter;
            counter.zip = this;
            counter.step = [this] { progress(ProgressUpdate); };
            bool ok = true;
            for (const Pending& p : files) {
                progress(NewFile, p.path, p.size);
                zip_source_t* source =
                    zip_source_file(archive, QFile::encodeName(p.path).constData(), 0, -1);
                const zip_int64_t index =
                    source ? zip_file_add(archive, p.name.toUtf8().constData(), source,
                                          ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                           : -1;
                if (index < 0) {
                    if (source)
                        zip_source_free(source);
                    report(QStringLiteral("cannot add %1: %2")
                               .arg(p.path, zipErrorText(zip_get_error(archive))));
                    ok = false;
                    break;
                }
                const time_t mtime = (AddOptions & AddZipTime)
                                         ? time_t(p.modified.toSecsSinceEpoch())
                                         : time_t(QDateTime::currentSecsSinceEpoch());
                if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                             zip_uint32_t(qBound(0, AddCompLevel, 9))) < 0 ||
                    zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0) < 0) {
                    report(QStringLiteral("cannot set up %1: %2")
                               .arg(p.path, zipErrorText(zip_get_error(archive))));
                    ok = false;
                    break;
                }
                counter.total += p.size / kStepBytes;
            }
            if (ok) {
                zip_register_progress_callback_with_state(
                    archive, counter.total > 0 ? 0.5 / double(counter.total) : 1.0, onZipProgress,
                    nullptr, &counter);
                if (zip_close(archive) < 0) {
                    report(zipErrorText(zip_get_error(archive)));
                    zip_discard(archive);
                } else {
                    counter.advanceTo(counter.total);
                    added = int(files.size());
                }
            } else {
                zip_discard(archive);
            }
        }
    }
    progress(EndOfBatch);
    return added;
}

} // namespace tlm
