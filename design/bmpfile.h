#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace tlm {

// Why a file was not accepted as a BMP bitmap.
enum class BmpError {
    None,
    CannotOpen,  // missing or unreadable file
    Empty,       // zero bytes
    NotBmp,      // no "BM" signature, or headers that describe no bitmap
    Truncated,   // the headers promise more bytes than the file holds
    Unsupported, // a BMP form this reader does not handle (JPEG/PNG inside, odd depths)
};

// A BMP file as loaded: the DIB (info header, colour table or bit masks, and
// pixel rows, exactly as stored) plus what the headers say about it. The
// 14-byte file header is not kept; pictureEntry() builds a fresh one, so a
// file whose header carries a wrong size or non-zero reserved words comes
// out repaired while a well-formed file comes out byte for byte the same.
class TBmpFile {
public:
    // Reads and checks the file; false (with error() and errorMessage() set)
    // when it is not a usable BMP bitmap.
    bool load(const QString& path);
    bool loadFromData(const QByteArray& bytes);
    // Checks the file as load() does, reading only its headers where they
    // tell all (pixels stored plainly): then the size and form are known,
    // with the same refusals, but dib() stays empty and nothing decodes.
    bool loadHeaders(const QString& path);

    bool isValid() const { return m_error == BmpError::None && !m_dib.isEmpty(); }
    BmpError error() const { return m_error; }
    // Names the file (when loaded from one) and the precise cause.
    QString errorMessage() const { return m_errorMessage; }

    int width() const { return m_width; }
    // Always positive; topDown() tells the row order.
    int height() const { return m_height; }
    bool topDown() const { return m_topDown; }
    int bitCount() const { return m_bitCount; }
    // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields.
    int compression() const { return m_compression; }
    // 12 (core), 40 (info), 52, 56, 108 (V4) or 124 (V5).
    int headerSize() const { return m_headerSize; }
    int colourCount() const { return m_colourCount; }

    // Info header + colour table (or masks) + pixel rows.
    const QByteArray& dib() const { return m_dib; }
    // Offset of the pixel rows counted from the start of the DIB.
    int pixelOffsetInDib() const { return m_pixelOffset; }

    // "BM", total size, two zero reserved words, pixel offset; then the DIB.
    QByteArray pictureEntry() const;
    // Whether the file's first pictureEntry().size() bytes are that entry
    // already (a well-formed file), so a copy of them stores it.
    bool fileIsEntry() const { return m_fileIsEntry; }
    qint64 entrySize() const { return kEntryHeaderSize + m_dibSize; }
    static constexpr qint64 kEntryHeaderSize = 14;

    // Decodes the pixels for display; a null image when invalid or too large
    // to decode (more than kMaxDecodePixels pixels).
    QImage toImage() const;
    static constexpr qint64 kMaxDecodePixels = qint64(1) << 26;
    // Larger files are refused unread: 32-bit pixels at kMaxDecodePixels
    // take 256 MiB.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

private:
    bool fail(BmpError error, const QString& cause);
    // Opens `path` for reading as load() and loadHeaders() do (forgetting
    // the previous picture); false with the error set.
    bool open(QFile& file, const QString& path);
    bool parseWhole(QFile& file);
    // `fileSize` beyond the bytes given: those are the file's head only.
    bool parse(const QByteArray& bytes, qint64 fileSize = -1);

    QString m_source; // file path for messages; empty for data
    BmpError m_error = BmpError::None;
    QString m_errorMessage;
    QByteArray m_dib;
    int m_pixelOffset = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    int m_bitCount = 0;
    int m_compression = 0;
    int m_headerSize = 0;
    int m_colourCount = 0;
    int m_paletteEntrySize = 4;
    bool m_fileIsEntry = false;
    qint64 m_dibSize = 0;
    bool m_headersOnly = false;        // loadHeaders() checked it without its pixels
    bool m_needsWhole = false;         // the head alone could not tell
    quint32 m_masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
};

// The 14-byte BMP file header for a DIB of `dibSize` bytes whose pixel rows
// start `pixelOffsetInDib` bytes into it.
QByteArray bmpFileHeader(qint64 dibSize, qint64 pixelOffsetInDib);

} // namespace tlm
