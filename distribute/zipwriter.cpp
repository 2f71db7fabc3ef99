// The zip module's entry point: archives written by libzip, each deflated
// entry compressed on the cores this process may use as libzip reads it.
#include "distribute/paralleldeflate.h"
#include "platform/errors.h"
#include "platform/mediamodule/zipmodule.h"

#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tlm {

namespace {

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
    // Created on open and kept after close, because the checksum and compressed size are asked of
    // it once the data has been read.
    std::unique_ptr<TDeflateStream> stream;
    QByteArray piece;
    zip_uint32_t mode = 0644;
    qint64 offset = 0;
    // Borrowed from the caller of add(); it must stay alive until the archive is closed or
    // discarded, since reading happens then.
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
    // The upper 16 bits hold the Unix mode, with 0100000 marking a regular file: 0755 becomes
    // 0100755, or 0x81ED, and the result is 0x81ED0000.
    return (0100000u | (mode & 07777u)) << 16;
}

// What every source of ours answers alike: its error, its end, and any
// command it does not know.
template <typename Source>
zip_int64_t commonCommand(Source* s, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    switch (cmd) {
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&s->error);
        delete s;
        return 0;
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

zip_int64_t deflatedSourceCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<DeflatedSource*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        if (s->opening)
            s->opening();
        try {
            s->stream = std::make_unique<TDeflateStream>(fileInput(s->path), s->level, s->progress);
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
        return commonCommand(s, data, len, cmd);
    }
}

// Where libzip writes the archive: an unnamed temporary file beside the
// target (QSaveFile), named only when it is complete. A build that is killed
// leaves nothing, where libzip's own "OUT.zip.XXXXXX" would stay behind.
// libzip hands its output over in pieces of a few KiB: they are gathered
// into writes of kSinkBuffer bytes.
constexpr qsizetype kSinkBuffer = qsizetype(1) << 20;

struct TargetSink {
    QString path;
    std::unique_ptr<QSaveFile> file;
    QByteArray pending; // written by libzip, not yet by us
    QString* failure = nullptr;
    zip_error_t error;

    bool flush()
    {
        if (!file)
            return false;
        const bool written =
            pending.isEmpty() || file->write(pending.constData(), pending.size()) == pending.size();
        pending.clear();
        return written;
    }

    zip_int64_t fail(int zipCode)
    {
        if (failure && failure->isEmpty() && file)
            *failure = file->errorString();
        zip_error_set(&error, zipCode, errno);
        if (file)
            file->cancelWriting();
        file.reset();
        return -1;
    }
};

zip_int64_t targetSinkCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<TargetSink*>(state);
    switch (cmd) {
    case ZIP_SOURCE_STAT:
        // A new archive: there is nothing to read yet.
        zip_error_set(&s->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_TELL:
        return 0;
    case ZIP_SOURCE_SEEK:
        return zip_source_seek_compute_offset(0, 0, data, len, &s->error) < 0 ? -1 : 0;
    case ZIP_SOURCE_BEGIN_WRITE:
        s->file = std::make_unique<QSaveFile>(s->path);
        s->pending.reserve(kSinkBuffer);
        if (!s->file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return s->fail(ZIP_ER_OPEN);
        return 0;
    case ZIP_SOURCE_WRITE:
        if (!s->file)
            return s->fail(ZIP_ER_WRITE);
        s->pending.append(static_cast<const char*>(data), qsizetype(len));
        if (s->pending.size() >= kSinkBuffer && !s->flush())
            return s->fail(ZIP_ER_WRITE);
        return zip_int64_t(len);
    case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &s->error);
        if (!args || !s->file)
            return -1;
        if (!s->flush())
            return s->fail(ZIP_ER_WRITE);
        const qint64 base = args->whence == SEEK_SET   ? 0
                            : args->whence == SEEK_CUR ? s->file->pos()
                                                       : s->file->size();
        if (base + args->offset < 0 || !s->file->seek(base + args->offset)) {
            zip_error_set(&s->error, ZIP_ER_SEEK, EINVAL);
            return -1;
        }
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return s->file ? zip_int64_t(s->file->pos() + s->pending.size()) : 0;
    case ZIP_SOURCE_COMMIT_WRITE:
        if (!s->flush() || !s->file->commit())
            return s->fail(ZIP_ER_WRITE);
        s->file.reset();
        return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
        s->pending.clear();
        if (s->file)
            s->file->cancelWriting();
        s->file.reset();
        return 0;
    case ZIP_SOURCE_REMOVE:
        // Only an archive left empty is removed; ours always has an entry.
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return ZIP_SOURCE_SUPPORTS_WRITABLE;
    default:
        return commonCommand(s, data, len, cmd);
    }
}

QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

class TLibzipArchive final : public TZipArchive {
public:
    void take(zip_t* archive) { m_archive = archive; }
    // Why writing the archive's file failed, in the system's words.
    QString sinkFailure;
    ~TLibzipArchive() override
    {
        if (m_archive)
            zip_discard(m_archive);
    }

    // Registers the entry without reading its data; the file is read during close(). The source
    // owns the DeflatedSource once it exists, and the archive owns the source once zip_file_add()
    // succeeds, so what must be freed on failure depends on how far this got.
    TZipAdded add(const TZipEntrySpec& entry, int level, std::function<void()> opening,
                  std::function<void(qint64)> progress, QString* failure, QString* error) override
    {
        const time_t mtime = time_t(entry.mtime);
        zip_source_t* source = nullptr;
        if (level == 0) {
            source = zip_source_file(m_archive, QFile::encodeName(entry.path).constData(), 0, -1);
        } else {
            auto* state = new DeflatedSource;
            zip_error_init(&state->error);
            state->path = entry.path;
            state->level = level;
            state->size = entry.size;
            state->mtime = mtime;
            state->failure = failure;
            state->opening = std::move(opening);
            state->progress = std::move(progress);
            state->mode = zip_uint32_t(entry.mode);
            source = zip_source_function(m_archive, deflatedSourceCallback, state);
            if (!source) {
                zip_error_fini(&state->error);
                delete state;
            }
        }
        // An entry already added under the same name is replaced, so of two files with equal names
        // the later one stays.
        const zip_int64_t index = source ? zip_file_add(m_archive, entry.name.toUtf8().constData(),
                                                        source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                         : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            *error = zipErrorText(zip_get_error(m_archive));
            return TZipAdded::NotAdded;
        }
        // The archive owns the source by now, so a failure here must not free it; the entry stays
        // registered.
        if (zip_set_file_compression(m_archive, zip_uint64_t(index),
                                     level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     zip_uint32_t(level)) < 0 ||
            zip_file_set_mtime(m_archive, zip_uint64_t(index), mtime, 0) < 0 ||
            zip_file_set_external_attributes(m_archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             unixAttributes(zip_uint32_t(entry.mode))) < 0) {
            *error = zipErrorText(zip_get_error(m_archive));
            return TZipAdded::NotSetUp;
        }
        return TZipAdded::Added;
    }

    bool close(QString* error) override
    {
        if (zip_close(m_archive) == 0) {
            m_archive = nullptr;
            return true;
        }
        *error = sinkFailure.isEmpty() ? zipErrorText(zip_get_error(m_archive)) : sinkFailure;
        return false;
    }

private:
    zip_t* m_archive = nullptr;
};

class TZipWriter final : public TZipModule {
public:
    std::unique_ptr<TZipArchive> create(const QString& path, QString* error) const override
    {
        auto archive = std::make_unique<TLibzipArchive>();
        auto* sink = new TargetSink;
        zip_error_init(&sink->error);
        sink->path = path;
        sink->failure = &archive->sinkFailure;
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t* source = zip_source_function_create(targetSinkCallback, sink, &e);
        zip_t* opened = nullptr;
        if (!source) {
            zip_error_fini(&sink->error);
            delete sink;
        } else if (!(opened = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &e))) {
            zip_source_free(source);
        }
        if (!opened) {
            *error = zipErrorText(&e);
            zip_error_fini(&e);
            return nullptr;
        }
        zip_error_fini(&e);
        archive->take(opened);
        return archive;
    }
};

} // namespace
} // namespace tlm

extern "C" Q_DECL_EXPORT const tlm::TZipModule* tessaloom_zip_module(int interfaceVersion)
{
    // The caller gets a pointer to a static object, which it must not delete; a different
    // interface version yields null, since the virtual functions may then not match.
    static const tlm::TZipWriter writer;
    return interfaceVersion == tlm::kZipModuleInterface ? &writer : nullptr;
}
