// The BMP reader: header forms, colour tables, RLE, repaired headers, the
// picture entry it builds and the failures it reports.
#include "design/bmpfile.h"
#include "design/bmppicture.h"
#include "platform/errors.h"
#include "tests/testsupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

#include <QtEndian>
#include <sys/stat.h>

using namespace tlm;
using namespace tlm::test;

// Lets the error type be a test data column; the macro has to stand outside every namespace, so it
// names the type in full.
Q_DECLARE_METATYPE(tlm::BmpError)

namespace {

using test::appendLe16;
using test::appendLe32;
using test::setLe32;

// A BMP with the given info header (without file header), colour table or
// masks and pixel bytes, laid out naturally unless `gap` bytes separate the
// table from the pixels.
QByteArray assemble(const QByteArray& info, const QByteArray& table, const QByteArray& pixels,
                    int gap = 0)
{
    // The pixel offset counts from the start of the file: a 40-byte header, a 16-byte table and a
    // gap of 16 give 14 + 40 + 16 + 16 = 86.
    const quint32 offset = quint32(14 + info.size() + table.size() + gap);
    QByteArray b("BM");
    appendLe32(b, offset + quint32(pixels.size()));
    appendLe32(b, 0);
    appendLe32(b, offset);
    // The gap is filled with a non-zero byte, so a reader that ignored the offset and took pixels
    // right behind the table would produce a different picture.
    b.append(info).append(table).append(QByteArray(gap, '\x5a')).append(pixels);
    return b;
}

QByteArray infoHeader(int size, int width, int height, int bpp, quint32 compression,
                      quint32 sizeImage, quint32 coloursUsed, const QList<quint32>& masks = {})
{
    QByteArray h;
    appendLe32(h, quint32(size));
    appendLe32(h, quint32(width));
    // A negative height marks a top-down picture and survives the cast as two's complement: -2 is
    // stored as 0xfffffffe.
    appendLe32(h, quint32(height));
    appendLe16(h, 1);
    appendLe16(h, quint16(bpp));
    appendLe32(h, compression);
    appendLe32(h, sizeImage);
    appendLe32(h, 2835);
    appendLe32(h, 2835);
    appendLe32(h, coloursUsed);
    appendLe32(h, 0);
    // Fills headers longer than 40 bytes word by word, masks first. Word 4 lands at byte 40 + 4 *
    // 4 = 56, the colour space field of the 108 and 124-byte forms. A 52-byte header has room for
    // three words, so a fourth mask in the list is left out. The size must be a multiple of 4, or
    // the last word overshoots it.
    for (int i = 0; h.size() < size; ++i)
        appendLe32(h, i < masks.size() ? masks[i] : (i == 4 ? 0x73524742u /* 'sRGB' */ : 0));
    return h;
}

QByteArray coreHeader(int width, int height, int bpp)
{
    QByteArray h;
    appendLe32(h, 12);
    // The 12-byte form stores its dimensions in 16 bits and has no compression, image size or
    // colour count fields.
    appendLe16(h, quint16(width));
    appendLe16(h, quint16(height));
    appendLe16(h, 1);
    appendLe16(h, quint16(bpp));
    return h;
}

QByteArray palette(const QList<QRgb>& colours, int entrySize = 4)
{
    QByteArray t;
    for (QRgb c : colours) {
        // Table entries are stored blue first. Entries of 4 bytes end in a reserved zero; the core
        // header uses 3-byte entries without it.
        t.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (entrySize == 4)
            t.append('\0');
    }
    return t;
}

// The order matters: the hand-written pixel bytes below are indices into this list, so 0 is black,
// 1 red, 2 green and 3 blue.
const QList<QRgb> kFour = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};

// Pixels as rows of colours, top row first.
using Pixels = QList<QList<QRgb>>;

// Reads through QImage::pixel(), which resolves colour tables, so an indexed image and a
// direct-colour one compare equal when they look the same. Alpha is part of each value.
Pixels pixelsOf(const QImage& image)
{
    Pixels p;
    for (int y = 0; y < image.height(); ++y) {
        QList<QRgb> row;
        for (int x = 0; x < image.width(); ++x)
            row.append(image.pixel(x, y));
        p.append(row);
    }
    return p;
}

} // namespace

class TestBmpFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void generatedFiles_data();
    void generatedFiles();
    void handMadeForms_data();
    void handMadeForms();
    void repairedHeaders_data();
    void repairedHeaders();
    void rejected_data();
    void rejected();
    void missingFileCannotOpen();
    void loadFromFileNamesThePath();
    void headerFunction();
    void sizeFromHeaders_data();
    void sizeFromHeaders();
};

void TestBmpFile::generatedFiles_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bpp");
    for (int bpp : {1, 4, 8, 24, 32}) {
        // Rows in a BMP are padded to 4 bytes, and these widths exercise that: 279 pixels at 1 bit
        // need 35 bytes and take 36, while 3 pixels at 24 bits need 9 and take 12.
        QTest::addRow("%d-bit 279x63", bpp) << 279 << 63 << bpp;
        QTest::addRow("%d-bit 1x1", bpp) << 1 << 1 << bpp;
        QTest::addRow("%d-bit 3x5 odd stride", bpp) << 3 << 5 << bpp;
    }
}

// Well-formed files give byte-identical entries and decode like Qt's reader.
void TestBmpFile::generatedFiles()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bpp);
    const QByteArray bytes = makeBmp(width, height, bpp);
    TBmpFile bmp;
    QVERIFY2(bmp.loadFromData(bytes), qPrintable(bmp.errorMessage()));
    QCOMPARE(bmp.error(), BmpError::None);
    QCOMPARE(bmp.width(), width);
    QCOMPARE(bmp.height(), height);
    QCOMPARE(bmp.bitCount(), bpp);
    QCOMPARE(bmp.headerSize(), 40);
    QCOMPARE(bmp.colourCount(), bpp <= 8 ? 1 << bpp : 0);
    QCOMPARE(bmp.dib(), bytes.mid(14));
    QCOMPARE(bmp.pictureEntry(), bytes);
    QVERIFY(bmp.fileIsEntry());
    QCOMPARE(bmp.entrySize(), bytes.size());
    // Its headers alone tell the same, for a build that copies the file.
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("picture.bmp"));
    QVERIFY(writeFile(path, bytes + QByteArray(5000, '\x7')));
    TBmpFile head;
    QVERIFY2(head.loadHeaders(path), qPrintable(head.errorMessage()));
    QCOMPARE(head.width(), width);
    QCOMPARE(head.height(), height);
    QVERIFY(head.fileIsEntry());
    QCOMPARE(head.entrySize(), bytes.size());

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "bmp");
    const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    QCOMPARE(pixelsOf(bmp.toImage().convertToFormat(QImage::Format_RGB32)), pixelsOf(expected));
}

void TestBmpFile::handMadeForms_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("headerSize");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<Pixels>("pixels");

    const QRgb k = qRgb(0, 0, 0), r = qRgb(255, 0, 0), g = qRgb(0, 255, 0), b = qRgb(0, 0, 255);

    // 4-bit core header, RGB triples, bottom-up: rows "b r" (bottom), "g k" (top).
    QTest::addRow("core header 4-bit")
        << assemble(coreHeader(2, 2, 4), palette(kFour + QList<QRgb>(12, qRgb(9, 9, 9)), 3),
                    QByteArray("\x31\0\0\0\x20\0\0\0", 8))
        << 12 << 4 << Pixels{{g, k}, {b, r}};
    QTest::addRow("core header 24-bit")
        << assemble(coreHeader(1, 1, 24), {}, QByteArray("\x10\x20\x30\0", 4)) << 12 << 24
        << Pixels{{qRgb(0x30, 0x20, 0x10)}};

    // Top-down 8-bit with a short colour table (biClrUsed = 4).
    QTest::addRow("top-down 8-bit, 4 colours")
        << assemble(infoHeader(40, 3, -2, 8, 0, 0, 4), palette(kFour),
                    QByteArray("\1\2\3\0\3\2\1\0", 8))
        << 40 << 8 << Pixels{{r, g, b}, {b, g, r}};

    // 16-bit: 5-5-5 by default, 5-6-5 through bit fields in each header form.
    QByteArray p555;
    appendLe16(p555, 0x7c00);
    appendLe16(p555, 0x001f);
    QTest::addRow("16-bit 555") << assemble(infoHeader(40, 2, 1, 16, 0, 4, 0), {}, p555) << 40 << 16
                                << Pixels{{r, b}};
    QByteArray p565;
    appendLe16(p565, 0xf800);
    appendLe16(p565, 0x07e0);
    QByteArray masks;
    appendLe32(masks, 0xf800);
    appendLe32(masks, 0x07e0);
    appendLe32(masks, 0x001f);
    QTest::addRow("16-bit 565 info + masks")
        << assemble(infoHeader(40, 2, 1, 16, 3, 4, 0), masks, p565) << 40 << 16 << Pixels{{r, g}};
    for (int size : {52, 56, 108, 124})
        QTest::addRow("16-bit 565 header %d", size)
            << assemble(infoHeader(size, 2, 1, 16, 3, 4, 0, {0xf800, 0x07e0, 0x001f, 0}), {}, p565)
            << size << 16 << Pixels{{r, g}};

    // 32-bit V5 with alpha mask.
    QByteArray p32;
    appendLe32(p32, 0x80ff0000);
    appendLe32(p32, 0xff0000ff);
    QTest::addRow("32-bit V5 alpha")
        << assemble(
               infoHeader(124, 2, 1, 32, 3, 8, 0, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}),
               {}, p32)
        << 124 << 32 << Pixels{{qRgba(255, 0, 0, 128), qRgba(0, 0, 255, 255)}};

    // RLE8 4x3: encoded run, end of line, absolute run, delta, end of bitmap.
    // Bottom row: r r r g; middle: b g r (absolute 3, padded) then k; top:
    // skipped by a delta (background = entry 0), then 2 pixels of blue at x 2.
    const QByteArray rle8("\x03\x01\x01\x02\x00\x00"                 // row 0: r r r g, eol
                          "\x00\x03\x03\x02\x01\x00\x01\x00\x00\x00" // row 1: abs b g r, k, eol
                          "\x00\x02\x02\x00\x02\x03\x00\x01",        // delta (2,0), b b, eob
                          24);
    QTest::addRow("RLE8") << assemble(infoHeader(40, 4, 3, 8, 1, quint32(rle8.size()), 4),
                                      palette(kFour), rle8)
                          << 40 << 8 << Pixels{{k, k, b, b}, {b, g, r, k}, {r, r, r, g}};
    // What lies outside the bitmap is clipped: a run past the row's end, a
    // delta past the top, and no end of bitmap at all.
    const QByteArray clipped("\x06\x01\x00\x00"         // row 0: r r r r, past the end
                             "\x02\x02\x00\x02\x00\x09" // row 1: g g, delta up past the top
                             "\x02\x03",                // b b, above the bitmap
                             12);
    QTest::addRow("RLE8 clipped") << assemble(infoHeader(40, 4, 2, 8, 1, 0, 4), palette(kFour),
                                              clipped)
                                  << 40 << 8 << Pixels{{g, g, k, k}, {r, r, r, r}};
    QTest::addRow("RLE8 size image 0")
        << assemble(infoHeader(40, 4, 3, 8, 1, 0, 4), palette(kFour), rle8) << 40 << 8
        << Pixels{{k, k, b, b}, {b, g, r, k}, {r, r, r, g}};

    // RLE4 3x2: encoded run alternating nibbles, absolute run of 3 nibbles.
    const QByteArray rle4("\x03\x12\x00\x00"          // row 0: r g r, eol
                          "\x00\x03\x32\x10\x00\x01", // row 1: abs b g r (2 bytes), eob
                          10);
    QTest::addRow("RLE4") << assemble(infoHeader(40, 3, 2, 4, 2, quint32(rle4.size()), 4),
                                      palette(kFour), rle4)
                          << 40 << 4 << Pixels{{b, g, r}, {r, g, r}};
}

void TestBmpFile::handMadeForms()
{
    QFETCH(QByteArray, file);
    QFETCH(int, headerSize);
    QFETCH(int, bpp);
    QFETCH(Pixels, pixels);
    TBmpFile bmp;
    QVERIFY2(bmp.loadFromData(file), qPrintable(bmp.errorMessage()));
    QCOMPARE(bmp.headerSize(), headerSize);
    QCOMPARE(bmp.bitCount(), bpp);
    // The height is reported as positive for top-down files too.
    QCOMPARE(bmp.height(), int(pixels.size()));
    QCOMPARE(bmp.width(), int(pixels.first().size()));
    // These headers are already consistent, so the entry must repeat the input byte for byte,
    // whatever the header form.
    QCOMPARE(bmp.pictureEntry(), file);
    // No format conversion here, since it would lose the alpha that the V5 row checks.
    QCOMPARE(pixelsOf(bmp.toImage()), pixels);
}

void TestBmpFile::repairedHeaders_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("entry");

    // The rows below damage one file header field each: total size at byte 2, reserved words at 6,
    // pixel offset at 10. The entry must come back as this undamaged file.
    const QByteArray good = makeBmp(5, 4, 8);
    QByteArray wrongSize = good;
    setLe32(wrongSize, 2, 12345);
    QTest::addRow("wrong total size") << wrongSize << good;
    QByteArray reserved = good;
    setLe32(reserved, 6, 0xdeadbeef);
    QTest::addRow("non-zero reserved words") << reserved << good;
    QByteArray badOffset = good;
    setLe32(badOffset, 10, 0x7fffffff);
    QTest::addRow("offset past the end") << badOffset << good;
    QByteArray lowOffset = good;
    // Byte 20 lies within the info header, which spans bytes 14 to 53, so the offset cannot be
    // used and the pixels are taken from behind the table.
    setLe32(lowOffset, 10, 20);
    QTest::addRow("offset inside the headers") << lowOffset << good;
    // The pixel length follows from the dimensions, 4 rows of 8 bytes, so whatever lies beyond it
    // is not part of the picture.
    QTest::addRow("trailing bytes dropped") << good + QByteArray(100, '\x7') << good;

    // A gap between colour table and pixels: the pixels move up to the table.
    const QByteArray info = infoHeader(40, 2, 2, 8, 0, 8, 4);
    const QByteArray pixels("\1\2\0\0\3\0\0\0", 8);
    // Closing the gap also changes the file header: the pixel offset goes from 86 to 70 and the
    // total size from 94 to 78.
    QTest::addRow("gap before pixels")
        << assemble(info, palette(kFour), pixels, 16) << assemble(info, palette(kFour), pixels);
}

void TestBmpFile::repairedHeaders()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, entry);
    TBmpFile bmp;
    QVERIFY2(bmp.loadFromData(file), qPrintable(bmp.errorMessage()));
    QCOMPARE(bmp.pictureEntry(), entry);
    // Only a file that starts with its entry may be copied as it is.
    QCOMPARE(bmp.fileIsEntry(), file.left(entry.size()) == entry);
    QCOMPARE(bmp.entrySize(), entry.size());
    TBmpFile clean;
    QVERIFY(clean.loadFromData(entry));
    QCOMPARE(bmp.toImage(), clean.toImage());
}

void TestBmpFile::rejected_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<BmpError>("error");

    const QByteArray good = makeBmp(6, 6, 24);
    QTest::addRow("empty") << QByteArray() << BmpError::Empty;
    QTest::addRow("png signature")
        << QByteArray("\x89PNG\r\n\x1a\n0000000000000000000", 27) << BmpError::NotBmp;
    QTest::addRow("text") << QByteArray("Hello, world") << BmpError::NotBmp;
    QTest::addRow("OS/2 array") << QByteArray("BA") + good.mid(2) << BmpError::NotBmp;
    QTest::addRow("just B") << QByteArray("B") << BmpError::Truncated;
    QTest::addRow("file header only") << good.left(14) << BmpError::Truncated;
    QTest::addRow("cut in info header") << good.left(30) << BmpError::Truncated;
    QTest::addRow("cut in pixels") << good.left(good.size() - 1) << BmpError::Truncated;
    QTest::addRow("cut in colour table") << makeBmp(4, 4, 8).left(54 + 100) << BmpError::Truncated;

    QByteArray badHeader = good;
    setLe32(badHeader, 14, 41);
    QTest::addRow("unknown header size") << badHeader << BmpError::NotBmp;
    QByteArray zeroWidth = good;
    setLe32(zeroWidth, 18, 0);
    QTest::addRow("zero width") << zeroWidth << BmpError::NotBmp;
    QByteArray negWidth = good;
    setLe32(negWidth, 18, quint32(-6));
    QTest::addRow("negative width") << negWidth << BmpError::NotBmp;
    QByteArray zeroHeight = good;
    setLe32(zeroHeight, 22, 0);
    QTest::addRow("zero height") << zeroHeight << BmpError::NotBmp;
    QByteArray huge = good;
    setLe32(huge, 18, 0x7fffffff);
    setLe32(huge, 22, 0x7fffffff);
    QTest::addRow("huge dimensions") << huge << BmpError::Truncated;
    QByteArray jpeg = good;
    setLe32(jpeg, 30, 4);
    QTest::addRow("jpeg inside") << jpeg << BmpError::Unsupported;
    QByteArray depth = good;
    depth[28] = 7;
    QTest::addRow("7-bit") << depth << BmpError::Unsupported;
    QByteArray rleDepth = good;
    setLe32(rleDepth, 30, 1);
    QTest::addRow("RLE8 on 24-bit") << rleDepth << BmpError::NotBmp;
    QTest::addRow("too many colours")
        << assemble(infoHeader(40, 1, 1, 1, 0, 4, 3), palette(kFour.mid(0, 3)), QByteArray(4, '\0'))
        << BmpError::NotBmp;

    // Run-coded 8 x 1 pictures whose streams are cut short.
    const struct {
        const char* name;
        int bitCount;
        quint32 sizeImage;
        QByteArray stream;
    } cutRle[] = {
        {"RLE8 cut in absolute run", 8, 0, QByteArray("\x03\x01\x00\x05\x01\x02", 6)},
        {"RLE8 size image past end", 8, 400, QByteArray("\x03\x01", 2)},
        {"RLE8 cut in a delta", 8, 0, QByteArray("\x03\x01\x00\x02\x01", 5)},
        {"RLE8 a lone byte at the end", 8, 0, QByteArray("\x03\x01\x00", 3)},
        {"RLE4 cut in absolute run", 4, 0, QByteArray("\x00\x08\x12\x30", 4)},
        {"RLE8 no pixel data", 8, 0, {}},
    };
    for (const auto& cut : cutRle)
        QTest::addRow("%s", cut.name)
            << assemble(
                   infoHeader(40, 8, 1, cut.bitCount, cut.bitCount == 8 ? 1 : 2, cut.sizeImage, 4),
                   palette(kFour), cut.stream)
            << BmpError::Truncated;
    QTest::addRow("RLE8 top-down")
        << assemble(infoHeader(40, 2, -2, 8, 1, 0, 4), palette(kFour), QByteArray("\0\1", 2))
        << BmpError::NotBmp;
}

void TestBmpFile::rejected()
{
    QFETCH(QByteArray, file);
    QFETCH(BmpError, error);
    TBmpFile bmp;
    QVERIFY(!bmp.loadFromData(file));
    QCOMPARE(bmp.error(), error);
    // After a failure the object must hold no picture at all, so a caller that ignores the result
    // gets empty data, not a partial image.
    QVERIFY(!bmp.isValid());
    QVERIFY(!bmp.errorMessage().isEmpty());
    QVERIFY(bmp.pictureEntry().isEmpty());
    QVERIFY(bmp.toImage().isNull());
}

void TestBmpFile::missingFileCannotOpen()
{
    TestEnvironment env;
    TBmpFile bmp;
    QVERIFY(!bmp.load(env.file(QStringLiteral("nothing.bmp"))));
    QCOMPARE(bmp.error(), BmpError::CannotOpen);
    QVERIFY(!bmp.load(QString()));
    QCOMPARE(bmp.error(), BmpError::CannotOpen);
    // Neither a folder nor a named pipe is a picture; the pipe must not make
    // the load wait for a writer.
    QVERIFY(!bmp.load(env.path()));
    QCOMPARE(bmp.error(), BmpError::CannotOpen);
    const QString pipe = env.file(QStringLiteral("pipe.bmp"));
    // mkfifo() takes the name in the file system's encoding and returns 0 on success. Nothing ever
    // writes to this pipe, so a blocking open would hang the test.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(!bmp.load(pipe));
    QCOMPARE(bmp.error(), BmpError::CannotOpen);
}

void TestBmpFile::loadFromFileNamesThePath()
{
    TestEnvironment env;
    const QString good = writeBmp(env.file(QStringLiteral("good.bmp")), 7, 3, 4);
    TBmpFile bmp;
    // The same object is used for the failing load below, so there is a picture for it to forget.
    QVERIFY(bmp.load(good));
    QCOMPARE(bmp.pictureEntry(), readFile(good));

    const QString empty = env.file(QStringLiteral("empty.bmp"));
    QVERIFY(writeFile(empty, {}));
    QVERIFY(!bmp.load(empty));
    // The file exists and opens, so the error is Empty, not CannotOpen.
    QCOMPARE(bmp.error(), BmpError::Empty);
    QVERIFY(bmp.errorMessage().contains(empty));
    // A failed load forgets the previous picture.
    QVERIFY(bmp.dib().isEmpty());
}

void TestBmpFile::headerFunction()
{
    // The first argument is the DIB size, the second the bytes ahead of the pixels; the function
    // adds 14 to each. It does not compare them: here the offset of 1078 lies beyond the total of
    // 1014.
    const QByteArray h = bmpFileHeader(1000, 40 + 1024);
    QCOMPARE(h.size(), 14);
    QCOMPARE(h.left(2), QByteArray("BM"));
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 2), 1014u);
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 6), 0u);
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 10), 14u + 40u + 1024u);
}

void TestBmpFile::sizeFromHeaders_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = makeBmp(9, 5, 24);
    QTest::addRow("24-bit") << good;
    QTest::addRow("1-bit") << makeBmp(17, 3, 1);
    QByteArray wrongSize = good;
    setLe32(wrongSize, 2, 12345);
    QTest::addRow("repaired header") << wrongSize;
    QTest::addRow("RLE8") << assemble(infoHeader(40, 8, 1, 8, 1, 0, 4), palette(kFour),
                                      QByteArray("\x03\x01\x00\x01", 4));
    QTest::addRow("cut in pixels") << good.left(good.size() - 1);
    // Larger than the part read for the headers.
    QTest::addRow("large, cut in pixels") << makeBmp(300, 200, 24).left(50000);
    QTest::addRow("large") << makeBmp(300, 200, 8);
    QByteArray lyingOffset = makeBmp(300, 200, 24);
    setLe32(lyingOffset, 10, 0x7fffffff);
    QTest::addRow("large, offset past the end") << lyingOffset;
    QTest::addRow("RLE8 cut in absolute run")
        << assemble(infoHeader(40, 8, 1, 8, 1, 0, 4), palette(kFour),
                    QByteArray("\x03\x01\x00\x05\x01\x02", 6) + QByteArray(5000, '\0'));
    QTest::addRow("text") << QByteArray("Hello, world");
    QTest::addRow("empty") << QByteArray();
    // Headers that read, but more pixels than a picture may decode into.
    QTest::addRow("too many pixels to draw") << assemble(infoHeader(40, 8200, 8200, 8, 1, 0, 4),
                                                         palette(kFour), QByteArray("\x00\x01", 2));
}

// Opening a design checks a BMP from its headers: the size, or the refusal,
// that decoding it would give.
void TestBmpFile::sizeFromHeaders()
{
    QFETCH(QByteArray, file);
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("picture.bmp"));
    QVERIFY(writeFile(path, file));
    QString decodedProblem;
    QSize decodedSize;
    try {
        decodedSize = readBmpPicture(path).size();
    } catch (const TError& e) {
        decodedProblem = e.message();
    }
    QString headerProblem;
    QSize headerSize;
    try {
        headerSize = readBmpPictureSize(path);
    } catch (const TError& e) {
        headerProblem = e.message();
    }
    QCOMPARE(headerProblem, decodedProblem);
    QCOMPARE(headerSize, decodedSize);
}

// Supplies main(). The moc output is included because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(TestBmpFile)
#include "tst_bmpfile.moc"
