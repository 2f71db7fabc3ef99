#include "distribute/zipmaster.h"

#include "distribute/paralleldeflate.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cstring>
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

// Hands libzip an entry's data already deflated, with the figures it needs
// to store it as it is (size, compressed size, CRC, method, time).
struct DeflatedSource {
    DeflatedFile data;
    time_t mtime = 0;
    int level = 9;
    zip_uint32_t mode = 0644;
    size_t piece = 0;
    qint64 offset = 0;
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
        s->piece = 0;
        s->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        zip_uint64_t done = 0;
        auto* out = static_cast<char*>(data);
        while (done < len && s->piece < s->data.pieces.size()) {
            const QByteArray& p = s->data.pieces[s->piece];
            const qint64 n = std::min<qint64>(qint64(len - done), p.size() - s->offset);
            std::memcpy(out + done, p.constData() + s->offset, size_t(n));
            done += zip_uint64_t(n);
            s->offset += n;
            if (s->offset == p.size()) {
                ++s->piece;
                s->offset = 0;
            }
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
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                    ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
        st->size = zip_uint64_t(s->data.size);
        st->comp_size = zip_uint64_t(s->data.compressedSize);
        st->comp_method = ZIP_CM_DEFLATE;
        st->encryption_method = ZIP_EM_NONE;
        st->crc = s->data.crc;
        st->mtime = s->mtime;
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
            for (const Pending& p : files) {
                progress(NewFile, p.path, p.size);
                const time_t mtime = (AddOptions & AddZipTime)
                                         ? time_t(p.modified.toSecsSinceEpoch())
                                         : time_t(QDateTime::currentSecsSinceEpoch());
                zip_source_t* source = nullptr;
                if (level == 0) {
                    source = zip_source_file(archive, QFile::encodeName(p.path).constData(), 0, -1);
                } else {
                    auto* state = new DeflatedSource;
                    zip_error_init(&state->error);
                    state->mtime = mtime;
                    state->level = level;
                    state->mode = p.mode;
                    try {
                        state->data = deflateFile(p.path, level, [&](qint64 done) {
                            stepTo(stepsBefore + done / kStepBytes);
                        });
                    } catch (const std::exception& e) {
                        zip_error_fini(&state->error);
                        delete state;
                        report(errorMessage(e));
                        ok = false;
                        break;
                    }
                    source = zip_source_function(archive, deflatedSourceCallback, state);
                    if (!source) {
                        zip_error_fini(&state->error);
                        delete state;
                    }
                }
                stepsBefore += p.size / kStepBytes;
                stepTo(stepsBefore);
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
                if (zip_close(archive) < 0) {
                    report(zipErrorText(zip_get_error(archive)));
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
