#pragma once

// ZIP archives written for tests by libzip, and names changed in them
// afterwards (libzip takes names as C strings and checks some of them).

#include <QByteArray>
#include <QList>

#include <zip.h>

#include <utility>

namespace tlm::test {

using Entries = QList<std::pair<QByteArray, QByteArray>>;

// A ZIP archive in memory written by libzip, deflated at level 9 as the
// designer's archives are.
inline QByteArray makeZip(const Entries& entries)
{
    if (entries.isEmpty()) // libzip writes nothing for an empty archive
        return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.constData(), data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, 0);
        if (index < 0)
            return {};
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(archive) != 0)
        return {};
    QByteArray bytes;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        bytes.resize(qsizetype(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, bytes.data(), zip_uint64_t(bytes.size()));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

// Replaces every stored copy of a name by another of the same length (libzip
// takes names as C strings, so a zero byte goes in afterwards).
inline QByteArray renameEntry(QByteArray zip, const QByteArray& from, const QByteArray& to)
{
    if (from.size() != to.size())
        return {};
    for (qsizetype at = zip.indexOf(from); at >= 0; at = zip.indexOf(from, at + 1))
        zip.replace(at, from.size(), to);
    return zip;
}

} // namespace tlm::test
