#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace tlm {

// A file compressed as one raw deflate stream (RFC 1951), ready to be stored
// as a zip entry's data.
struct DeflatedFile {
    std::vector<QByteArray> pieces; // the stream, in order
    qint64 size = 0;                // bytes of the file
    qint64 compressedSize = 0;      // bytes of the stream
    quint32 crc = 0;                // CRC-32 of the file
};

// Compresses the file with zlib at `level` in pieces of 1 MiB on all cores.
// Each piece starts from the previous piece's last 32 KiB as its dictionary
// and ends with a sync flush, so the pieces join into one stream that any
// inflater reads. Each piece is tried with large and small deflate blocks
// and the smaller result is kept: small blocks follow pictures' changing
// statistics better, large ones suit sound. `progress` is told the bytes of
// the file done so far, on the calling thread. Raises TError when the file
// cannot be read.
DeflatedFile deflateFile(const QString& path, int level,
                         const std::function<void(qint64 done)>& progress = {});

// The same for bytes in memory (tests, benchmarks).
DeflatedFile deflateBytes(const QByteArray& bytes, int level);

} // namespace tlm
