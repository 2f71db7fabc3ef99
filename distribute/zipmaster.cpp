#include "distribute/zipmaster.h"

#include "distribute/paralleldeflate.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace tlm {

namespace {

struct Pending {
    QString path;
    QString name;
    qint64 size = 0;
    QDateTime modified;
    zip_uint32_t mode = 0644;
};

// Hands libzip an entry's data deflated as libzip reads it, with the
// figures it needs to store it as it is (size, method, time; the CRC and
// the compressed size once the data has been read). `opening` runs before
// the file is read, `progress` with the bytes done; a failure's cause is
// kept for the report.
struct DeflatedSource {
    QString path;
    int level = 9;
    qint64 size = 0;
    time_t mtime = 0;
    std::function<void()> opening;
    std::function<void(qint64)> progress;
    std::unique_ptr<TDeflateStream> stream;
    QByteArray piece;
    zip_uint32_t mode = 0644;
    qint64 offset = 0;
    QString* failure = nullptr;
    zip_error_t error;
};

// Bits 1 and 2 of a deflated entry's flags tell the level it was made with:
// maximum (8, 9), fast (2), super fast (1) or normal.
constexpr zip_uint16_t kDeflateLevelMask = 0x0006;
zip_uint16_t deflateLevelFlags(int level)
{
    if (level >= 8)
        return 0x0002;
    if (level == 2)
        return 0x0004;
    if (level == 1)
        return 0x0006;
    return 0;
}

// A regular file with Unix permission bits, as "made by" Unix records it.
zip_uint32_t unixAttributes(zip_uint32_t mode)
{
    return (0100000u | (mode & 07777u)) << 16;
}

// A screensaver is a program: unpacked, it must run, and only its owner may
// change it. Other files keep being plain data.
zip_uint32_t entryMode(const QFileInfo& file)
{
    const bool program = file.suffix().compare(QLatin1String("scr"), Qt::CaseInsensitive) == 0 ||
                         file.isExecutable();
    return program ? 0755 : 0644;
}

zip_int64_t deflatedSourceCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<DeflatedSource*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        if (s->opening)
            s->opening();
        try {
            s->stream =
                std::make_unique<TDeflateStream>(fileReader(s->path), s->level, s->progress);
        } catch (const std::exception& e) {
            *s->failure = errorMessage(e);
            zip_error_set(&s->error, ZIP_ER_OPEN, 0);
            return -1;
        }
        s->piece.clear();
        s->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t done = 0;
        auto* out = static_cast<char*>(data);
        try {
            while (done < len && s->stream) {
                if (s->offset == s->piece.size()) {
                    if (s->stream->atEnd())
                        break;
                    s->piece = s->stream->next();
                    s->offset = 0;
                    continue;
                }
                const qint64 n = std::min<qint64>(qint64(len - done), s->piece.size() - s->offset);
                std::memcpy(out + done, s->piece.constData() + s->offset, size_t(n));
                done += zip_uint64_t(n);
                s->offset += n;
            }
        } catch (const std::exception& e) {
            *s->failure = errorMessage(e);
            zip_error_set(&s->error, ZIP_ER_READ, 0);
            return -1;
        }
        return zip_int64_t(done);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s->error);
        if (!st)
            return -1;
        zip_stat_init(st);
        st->valid =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
        st->size = zip_uint64_t(s->size);
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        st->mtime = s->mtime;
        if (s->stream && s->stream->atEnd() && s->offset == s->piece.size()) {
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            st->size = zip_uint64_t(s->stream->size());
            st->comp_size = zip_uint64_t(s->stream->compressedSize());
            st->crc = s->stream->crc();
        }
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, len, &s->error);
        if (!attributes)
            return -1;
        attributes->valid |= ZIP_FILE_ATTRIBUTES_HOST_SYSTEM |
                             ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES |
                             ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
        attributes->host_system = ZIP_OPSYS_UNIX;
        attributes->external_file_attributes = unixAttributes(s->mode);
        attributes->general_purpose_bit_flags = deflateLevelFlags(s->level);
        attributes->general_purpose_bit_mask = kDeflateLevelMask;
        return sizeof(zip_file_attributes_t);
    }
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_READABLE |
               zip_source_make_command_bitmap(ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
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
        p.mode = entryMode(info);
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
            for (const Pending& p : files) {
                const time_t mtime = (AddOptions & AddZipTime)
                                         ? time_t(p.modified.toSecsSinceEpoch())
                                         : time_t(QDateTime::currentSecsSinceEpoch());
                zip_source_t* source = nullptr;
                if (level == 0) {
                    progress(NewFile, p.path, p.size);
                    source = zip_source_file(archive, QFile::encodeName(p.path).constData(), 0, -1);
                    stepTo(stepsBefore + p.size / kStepBytes);
                } else {
                    // Deflated while the archive is written, file after file:
                    // each one's progress comes as it is read.
                    auto* state = new DeflatedSource;
                    zip_error_init(&state->error);
                    state->path = p.path;
                    state->level = level;
                    state->size = p.size;
                    state->mtime = mtime;
                    state->failure = &failure;
                    state->opening = [this, path = p.path, size = p.size] {
                        toCaller([this, path, size] { progress(NewFile, path, size); }, true);
                    };
                    state->progress = [this, &stepTo, before = stepsBefore](qint64 done) {
                        toCaller([&stepTo, before, done] { stepTo(before + done / kStepBytes); },
                                 false);
                    };
                    state->mode = p.mode;
                    source = zip_source_function(archive, deflatedSourceCallback, state);
                    if (!source) {
                        zip_error_fini(&state->error);
                        delete state;
                    }
                }
                stepsBefore += p.size / kStepBytes;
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
                if (zip_set_file_compression(archive, zip_uint64_t(index),
                                             level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                             zip_uint32_t(level)) < 0 ||
                    zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0) < 0 ||
                    zip_file_set_external_attributes(archive, zip_uint64_t(index), 0,
                                                     ZIP_OPSYS_UNIX, unixAttributes(p.mode)) < 0) {
                    report(QStringLiteral("cannot set up %1: %2")
                               .arg(p.path, zipErrorText(zip_get_error(archive))));
                    ok = false;
                    break;
                }
            }
            if (ok) {
                int closed = 0;
                runAside([&closed, archive] { closed = zip_close(archive); });
                if (closed < 0) {
                    report(failure.isEmpty() ? zipErrorText(zip_get_error(archive)) : failure);
                    zip_discard(archive);
                } else {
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
