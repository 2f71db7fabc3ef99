// Photos as pictures: what the designer reads, what a build stores or
// converts for each system, and what the engine shows of them.
#include "design/designlistwriter.h"
#include "design/picturefile.h"
#include "distribute/buildservice.h"
#include "distribute/pictureconversion.h"
#include "distribute/scratchfolder.h"
#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginescene.h"
#include "engine/picturecache.h"
#include "formats/containerlayout.h"
#include "formats/picturebaseline.h"
#include "platform/errors.h"
#include "platform/systemdir.h"
#include "preview/picture.h"
#include "preview/surface.h"
#include "tests/buildfixture.h"
#include "tests/enginefixture.h"
#include "tests/testsupport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace tlm;
using namespace tlm::test;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);

// ImageMagick's convert, for what Qt does not write (EXIF orientation, CMYK).
QString imageMagick()
{
    return QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
}

bool runConvert(const QStringList& args)
{
    const ProcessRun r = runProcess(imageMagick(), args);
    if (r.exitCode != 0)
        qWarning("convert failed: %s", r.err.constData());
    return r.exitCode == 0;
}

// A design showing `paths` as its backgrounds, in that order.
TDesignModel backgrounds(const QStringList& paths)
{
    TDesignModel model;
    model.BgEnabled = true;
    model.BgImgCount = int(paths.size());
    for (int i = 0; i < model.BgImgCount; ++i)
        model.Bg[size_t(i)].BgFileName = paths[i];
    return model;
}

// A design of one background, its file named later, held on screen
// (a transition of 100 s).
TDesignModel heldBackground()
{
    TDesignModel model = backgrounds({QString()});
    model.Bg[0].BgImgSpeed = 1;
    model.Bg[0].BgImgTrnTime = 100000;
    return model;
}

// A plain request to build into `target`, for the host system.
BuildRequest plainRequest(const QString& target)
{
    BuildRequest request;
    request.target = target;
    return request;
}

// w x h, the left `split` columns blue, the rest red.
QImage halves(int w, int h, int split)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kRed);
    QPainter(&image).fillRect(0, 0, split, h, kBlue);
    return image;
}

bool save(const QImage& image, const QString& path, const char* format, bool progressive = false)
{
    QImageWriter writer(path, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image);
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return bytes;
}

// A JPEG with an EXIF block whose orientation tag says `orientation` (6: to
// be turned a quarter clockwise), put right after the start marker.
QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray exif("\xff\xe1\x00\x22"
                    "Exif\0\0"
                    "MM\x00\x2a\x00\x00\x00\x08"       // big-endian TIFF, first IFD at 8
                    "\x00\x01"                         // one entry:
                    "\x01\x12\x00\x03\x00\x00\x00\x01" // Orientation, SHORT, 1 value
                    "\x00\x00\x00\x00"                 // the value, set below
                    "\x00\x00\x00\x00",                // no next IFD
                    36);
    exif[4 + 6 + 8 + 2 + 8 + 1] = char(orientation);
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// A JPEG with an APP1 block holding `thumbnail` (a JPEG of its own, with its
// own end marker), put right after the start marker, as cameras do.
QByteArray withThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail)
{
    const QByteArray body = QByteArray("Exif\0\0", 6) + thumbnail;
    QByteArray app1("\xff\xe1");
    app1 += char((body.size() + 2) >> 8);
    app1 += char((body.size() + 2) & 0xff);
    return jpeg.left(2) + app1 + body + jpeg.mid(2);
}

// Light changing smoothly across the picture: scaled by any method it
// gives nearly the same pixels.
QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    }
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            most = std::max({most, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                             qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return most;
}

// Noise, so that a JPEG or PNG of it has more image data than headers.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, seed >> 8);
        }
    }
    return image;
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 c = 0xffffffffu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header claims width x height pixels, its checksum right.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(kRed);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
    }
    // Signature (8), length (4), "IHDR" (4), width, height at 16 and 20.
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    qToBigEndian<quint32>(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// An 8-bit run-length coded BMP whose few bytes claim a large picture.
QByteArray rleBmpClaiming(qint32 width, qint32 height)
{
    const QByteArray pixels("\x00\x01", 2); // the end of the bitmap at once
    const quint32 offset = 14 + 40 + 256 * 4;
    QByteArray b;
    QDataStream out(&b, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(offset + pixels.size()) << quint32(0) << offset;
    out << quint32(40) << width << height << quint16(1) << quint16(8) << quint32(1)
        << quint32(pixels.size()) << qint32(2835) << qint32(2835) << quint32(256) << quint32(0);
    for (int i = 0; i < 256; ++i)
        out << quint32(i * 0x010101);
    out.writeRawData(pixels.constData(), int(pixels.size()));
    return b;
}

QByteArray indexOf(const QByteArray& scr)
{
    const QByteArray block = scr.mid(container::kIndexOffset, container::kIndexRoom);
    return block.left(block.indexOf('\0'));
}

// The bytes stored for background `i`: up to the next pointer or the end.
QByteArray storedBackground(const QByteArray& scr, int i)
{
    const TDesignList index = TDesignList::fromBytes(indexOf(scr));
    const qint64 at = index.value(QStringLiteral("BgPointer%1").arg(i)).toLongLong();
    qint64 end = scr.size();
    for (const QString& line : index.lines()) {
        const qint64 other = line.section(QLatin1Char('='), 1).toLongLong();
        if (other > at)
            end = std::min(end, other);
    }
    return scr.mid(at, end - at);
}

pictures::PictureKind kindOf(const QByteArray& bytes)
{
    return pictures::sniffPictureKind(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                      size_t(bytes.size()));
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsPhotos_data();
    void readsPhotos();
    void refusesBadPictures_data();
    void refusesBadPictures();
    void bmpCheckedFromItsHeaders_data();
    void bmpCheckedFromItsHeaders();
    void filterListsEveryKind();
    void baselinePerSystem();
    void fitsIntoTheLimit_data();
    void fitsIntoTheLimit();
    void buildStoresOrConverts_data();
    void buildStoresOrConverts();
    void cancelledBuildWritesNothing();
    void badPictureBuildsNothing();
    void engineShowsPhotos_data();
    void engineShowsPhotos();
    void engineDecodesWhatTheScreenShows_data();
    void engineDecodesWhatTheScreenShows();
    void twentyFivePhotosOf48MegapixelsPlay();
    void logoOverlayKeepsAlpha_data();
    void logoOverlayKeepsAlpha();
    void commandLineNamesConversions_data();
    void commandLineNamesConversions();
};

void TestPictures::readsPhotos_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QPoint>("point2");
    QTest::addColumn<QColor>("colour2");
    // Stored 40 x 20 with blue on the left; turned a quarter clockwise the
    // blue is on top.
    QTest::addRow("EXIF-rotated JPEG")
        << "rotated.jpg" << QSize(20, 40) << QPoint(10, 3) << kBlue << QPoint(10, 30) << kRed;
    QTest::addRow("CMYK JPEG") << "cmyk.jpg" << QSize(16, 16) << QPoint(8, 8) << kBlue
                               << QPoint(1, 1) << kBlue;
    // Bytes after the end marker (a phone's extra data) are no damage.
    QTest::addRow("JPEG with bytes after its end")
        << "trailing.jpg" << QSize(40, 20) << QPoint(3, 10) << kBlue << QPoint(30, 10) << kRed;
    QTest::addRow("progressive JPEG")
        << "progressive.jpg" << QSize(40, 20) << QPoint(3, 10) << kBlue << QPoint(30, 10) << kRed;
    QTest::addRow("PNG with alpha")
        << "alpha.png" << QSize(20, 10) << QPoint(2, 2) << QColor(255, 0, 0, 128) << QPoint(15, 5)
        << QColor(0, 0, 255, 0);
    QTest::addRow("GIF, first frame")
        << "anim.gif" << QSize(8, 8) << QPoint(4, 4) << kRed << QPoint(0, 0) << kRed;
    QTest::addRow("GIF named .jpg")
        << "gif.jpg" << QSize(8, 8) << QPoint(4, 4) << kRed << QPoint(7, 7) << kRed;
    QTest::addRow("WebP") << "photo.webp" << QSize(40, 20) << QPoint(3, 10) << kBlue
                          << QPoint(30, 10) << kRed;
    QTest::addRow("TIFF") << "photo.tiff" << QSize(40, 20) << QPoint(3, 10) << kBlue
                          << QPoint(30, 10) << kRed;
    // Display P3's mid red is a deeper red than sRGB's of the same numbers.
    QTest::addRow("Display P3 PNG, in sRGB")
        << "p3.png" << QSize(6, 6) << QPoint(3, 3) << QColor(218, 24, 40) << QPoint(0, 0)
        << QColor(218, 24, 40);
}

void TestPictures::readsPhotos()
{
    QFETCH(QString, fixture);
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    QFETCH(QPoint, point2);
    QFETCH(QColor, colour2);
    TestEnvironment env;
    const QString path = env.file(fixture);
    if (fixture == "rotated.jpg") {
        QVERIFY(writeFile(path, withOrientation(encoded(halves(40, 20, 10), "jpeg"), 6)));
    } else if (fixture == "cmyk.jpg") {
        if (imageMagick().isEmpty())
            QSKIP("ImageMagick's convert is not installed (scripts/deps.sh installs it)");
        QVERIFY(runConvert({"-size", "16x16", "xc:blue", "-colorspace", "CMYK", path}));
    } else if (fixture == "trailing.jpg") {
        QVERIFY(writeFile(path, encoded(halves(40, 20, 10), "jpeg") + QByteArray(5000, '\x5a')));
    } else if (fixture == "progressive.jpg") {
        QVERIFY(save(halves(40, 20, 10), path, "jpeg", true));
        QVERIFY(readFile(path).contains("\xff\xc2")); // a progressive frame
    } else if (fixture == "alpha.png") {
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(QColor(0, 0, 255, 0));
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 10, 10, QColor(255, 0, 0, 128));
        QVERIFY(save(image, path, "png"));
    } else if (fixture == "anim.gif" || fixture == "gif.jpg") {
        if (imageMagick().isEmpty())
            QSKIP("ImageMagick's convert is not installed (scripts/deps.sh installs it)");
        QVERIFY(runConvert({"-size", "8x8", "xc:red", "xc:blue", env.file("two.gif")}));
        QVERIFY(QFile::copy(env.file("two.gif"), path));
    } else if (fixture == "photo.webp" || fixture == "photo.tiff") {
        QVERIFY(save(halves(40, 20, 10), path, fixture.endsWith("webp") ? "webp" : "tiff"));
    } else if (fixture == "p3.png") {
        QImage image(6, 6, QImage::Format_RGB32);
        image.fill(QColor(200, 50, 50));
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QVERIFY(save(image, path, "png"));
    }
    QImage image;
    try {
        image = readPictureFile(path);
    } catch (const TError& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(image.size(), size);
    // Opening a design checks the picture without holding it whole.
    QCOMPARE(readPictureSize(path), size);
    const int tolerance = fixture.endsWith(".png") && fixture != "p3.png" ? 0 : 12;
    for (const auto& [p, c] : {std::pair{point, colour}, std::pair{point2, colour2}}) {
        const QColor got = image.pixelColor(p);
        // A fully transparent pixel has no colour to speak of.
        const bool colourMatters = c.alpha() > 0;
        QVERIFY2((!colourMatters || colourNear(got.rgb(), c, tolerance)) &&
                     qAbs(got.alpha() - c.alpha()) <= 1,
                 qPrintable(QStringLiteral("(%1, %2) is %3 alpha %4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(got.name())
                                .arg(got.alpha())));
    }
}

void TestPictures::refusesBadPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");
    const QByteArray jpeg = encoded(noise(200, 150), "jpeg");
    QTest::addRow("truncated JPEG")
        << "cut.jpg" << jpeg.left(jpeg.size() * 2 / 3) << "the JPEG picture is truncated";
    // The thumbnail's end marker lies in the headers: the image data has none.
    const QByteArray camera = withThumbnail(jpeg, encoded(noise(16, 12), "jpeg"));
    QTest::addRow("truncated JPEG with a thumbnail")
        << "thumb.jpg" << camera.left(camera.size() * 2 / 3) << "the JPEG picture is truncated";
    QTest::addRow("PNG claiming 100000 x 100000")
        << "bomb.png" << pngClaiming(100000, 100000) << "more than a picture can have";
    QTest::addRow("zero-length file") << "empty.jpg" << QByteArray() << "the file is empty";
    QTest::addRow("text named .jpg") << "notes.jpg" << QByteArray("just some words")
                                     << "not a BMP bitmap (no \"BM\" signature), nor a picture";
    QTest::addRow("PNG cut after its header")
        << "cut.png" << encoded(noise(100, 100), "png").left(20000)
        << "the PNG picture is truncated";
}

void TestPictures::refusesBadPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);
    TestEnvironment env;
    const QString path = env.file(name);
    QVERIFY(writeFile(path, bytes));
    try {
        readPictureFile(path);
        QFAIL("the picture was accepted");
    } catch (const TError& e) {
        QVERIFY2(e.message().startsWith(path + QStringLiteral(": ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
    }
    try {
        readPictureSize(path);
        QFAIL("opening a design would accept the picture");
    } catch (const TError& e) {
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
    }

    // A build naming it as a background refuses it and writes nothing.
    const QString target = env.file(QStringLiteral("Saver.scr"));
    const BuildResult result =
        buildRequested(env, backgrounds({path}), plainRequest(target)).result;
    QCOMPARE(result.error, BuildError::Failed);
    QVERIFY2(result.message.contains(cause), qPrintable(result.message));
    QVERIFY(!QFileInfo::exists(target));
}

void TestPictures::bmpCheckedFromItsHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // empty: refused
    QTest::addRow("24-bit") << makeBmp(40, 30) << QSize(40, 30);
    QTest::addRow("8-bit") << makeBmp(7, 5, 8) << QSize(7, 5);
    QTest::addRow("cut in its pixels") << makeBmp(40, 30).left(14 + 40 + 1000) << QSize();
    QTest::addRow("cut in its headers") << makeBmp(40, 30).left(30) << QSize();
    QTest::addRow("more pixels than are drawn") << rleBmpClaiming(9000, 9000) << QSize();
}

void TestPictures::bmpCheckedFromItsHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("picture.bmp"));
    QVERIFY(writeFile(path, bytes));
    auto outcome = [](const std::function<QSize()>& read) {
        try {
            const QSize s = read();
            return QStringLiteral("size %1 x %2").arg(s.width()).arg(s.height());
        } catch (const TError& e) {
            return e.message();
        }
    };
    const QString decoded = outcome([&path] { return readPictureFile(path).size(); });
    // The check without decoding ends as decoding does, message and all.
    QCOMPARE(outcome([&path] { return readPictureSize(path); }), decoded);
    if (size.isValid())
        QCOMPARE(decoded, QStringLiteral("size %1 x %2").arg(size.width()).arg(size.height()));
    else
        QVERIFY2(decoded.startsWith(path + QStringLiteral(": ")), qPrintable(decoded));
}

void TestPictures::filterListsEveryKind()
{
    // qt6-image-formats-plugins adds WebP and TIFF to Qt's own readers.
    QCOMPARE(pictureFileFilter(),
             QStringLiteral("Pictures (*.jpg *.jpeg *.png *.webp *.gif *.tif *.tiff *.bmp)|"
                            "*.jpg;*.jpeg;*.png;*.webp;*.gif;*.tif;*.tiff;*.bmp"));
}

void TestPictures::baselinePerSystem()
{
    using pictures::inBaseline;
    using pictures::PictureKind;
    using pictures::PictureTarget;
    for (PictureKind kind : {PictureKind::Bmp, PictureKind::Png, PictureKind::Jpeg}) {
        QVERIFY(inBaseline(PictureTarget::Linux, kind));
        QVERIFY(inBaseline(PictureTarget::Windows, kind));
    }
    for (PictureKind kind : {PictureKind::Gif, PictureKind::Tiff}) {
        QVERIFY(!inBaseline(PictureTarget::Linux, kind));
        QVERIFY(inBaseline(PictureTarget::Windows, kind));
    }
    for (PictureKind kind : {PictureKind::WebP, PictureKind::Heif, PictureKind::Unknown}) {
        QVERIFY(!inBaseline(PictureTarget::Linux, kind));
        QVERIFY(!inBaseline(PictureTarget::Windows, kind));
    }
}

void TestPictures::fitsIntoTheLimit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QSize>("fitted");
    QTest::addRow("phone photo") << QSize(4032, 3024) << QSize(3840, 2160) << QSize(2880, 2160);
    QTest::addRow("portrait phone photo")
        << QSize(3024, 4032) << QSize(3840, 2160) << QSize(2160, 2880);
    QTest::addRow("wide panorama") << QSize(12000, 3000) << QSize(3840, 2160) << QSize(3840, 960);
    QTest::addRow("48 megapixels") << QSize(8000, 6000) << QSize(3840, 2160) << QSize(2880, 2160);
    QTest::addRow("within: kept") << QSize(3840, 2160) << QSize(3840, 2160) << QSize(3840, 2160);
    QTest::addRow("portrait within: kept")
        << QSize(2160, 3840) << QSize(3840, 2160) << QSize(2160, 3840);
    QTest::addRow("no limit") << QSize(8000, 6000) << QSize(0, 0) << QSize(8000, 6000);
    QTest::addRow("a line stays a pixel high")
        << QSize(100000, 1) << QSize(3840, 2160) << QSize(3840, 1);
}

void TestPictures::fitsIntoTheLimit()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, limit);
    QFETCH(QSize, fitted);
    const pictures::FittedSize f = pictures::fitWithin(
        picture.width(), picture.height(), pictures::PictureLimit{limit.width(), limit.height()});
    QCOMPARE(QSize(int(f.width), int(f.height)), fitted);
}

void TestPictures::buildStoresOrConverts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("ownBytes");
    QTest::addColumn<int>("storedKind");
    QTest::addColumn<QSize>("storedSize");
    const int jpeg = int(pictures::PictureKind::Jpeg);
    const int png = int(pictures::PictureKind::Png);
    const int gif = int(pictures::PictureKind::Gif);
    QTest::addRow("JPEG within the limit") << "small.jpg"
                                           << "linux"
                                           << "" << true << jpeg << QSize(64, 48);
    QTest::addRow("PNG with alpha") << "alpha.png"
                                    << "linux"
                                    << "" << true << png << QSize(64, 48);
    QTest::addRow("opaque WebP to JPEG") << "photo.webp"
                                         << "linux"
                                         << "" << false << jpeg << QSize(64, 48);
    QTest::addRow("WebP with alpha to PNG") << "alpha.webp"
                                            << "linux"
                                            << "" << false << png << QSize(64, 48);
    QTest::addRow("GIF for Linux to JPEG") << "photo.gif"
                                           << "linux"
                                           << "" << false << jpeg << QSize(64, 48);
    QTest::addRow("GIF for Windows as it is") << "photo.gif"
                                              << "windows"
                                              << "" << true << gif << QSize(64, 48);
    QTest::addRow("JPEG over the limit, scaled") << "big.jpg"
                                                 << "linux"
                                                 << "" << false << jpeg << QSize(3600, 2160);
    QTest::addRow("JPEG over a chosen limit") << "small.jpg"
                                              << "linux"
                                              << "32x32" << false << jpeg << QSize(32, 24);
    QTest::addRow("JPEG over the limit, original kept")
        << "big.jpg"
        << "linux"
        << "original" << true << jpeg << QSize(5000, 3000);
}

void TestPictures::buildStoresOrConverts()
{
    QFETCH(QString, fixture);
    QFETCH(QString, system);
    QFETCH(QString, limit);
    QFETCH(bool, ownBytes);
    QFETCH(int, storedKind);
    QFETCH(QSize, storedSize);
    TestEnvironment env;
    const QString path = env.file(fixture);
    QImage image = fixture == "big.jpg" ? halves(5000, 3000, 1000) : halves(64, 48, 16);
    if (fixture.startsWith("alpha")) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 8, 8, QColor(0, 255, 0, 100));
    }
    const QByteArray format = fixture.section(QLatin1Char('.'), -1).toLatin1();
    if (format == "gif") {
        // Qt writes no GIF.
        if (imageMagick().isEmpty())
            QSKIP("ImageMagick's convert is not installed (scripts/deps.sh installs it)");
        QVERIFY(save(image, env.file("plain.png"), "png"));
        QVERIFY(runConvert({env.file("plain.png"), path}));
    } else {
        QVERIFY(save(image, path, format == "jpg" ? "jpeg" : format.constData()));
    }
    TargetSystem target = TargetSystem::Linux;
    QVERIFY(parseTargetSystem(system, &target));
    if (target == TargetSystem::Windows && !QFileInfo::exists(engineTemplatePath(target)))
        QSKIP("no Windows engine in this build (mingw-w64 missing)");

    BuildRequest request = plainRequest(env.file(QStringLiteral("Saver.scr")));
    request.system = target;
    if (!limit.isEmpty()) {
        QVERIFY(parsePictureLimit(limit, &request.maxPicture));
    }
    // The same picture twice is converted once.
    const ServiceBuild b = buildRequested(env, backgrounds({path, path}), request);
    QVERIFY2(b.result.ok(), qPrintable(b.result.message));
    QCOMPARE(b.steps, ownBytes ? QStringList() : QStringList{"Converting " + fixture});

    const QByteArray scr = b.container;
    for (int i = 0; i < 2; ++i) {
        const QByteArray stored = storedBackground(scr, i);
        QCOMPARE(int(kindOf(stored)), storedKind);
        if (ownBytes)
            QCOMPARE(stored, readFile(path));
        const QImage shown = QImage::fromData(stored);
        QCOMPARE(shown.size(), storedSize);
        // Blue on the left, red on the right, through any conversion.
        QVERIFY(colourNear(shown.pixel(shown.width() / 8, shown.height() / 2), kBlue, 24));
        QVERIFY(colourNear(shown.pixel(shown.width() * 7 / 8, shown.height() / 2), kRed, 24));
        if (storedKind == int(pictures::PictureKind::Png) && fixture.startsWith("alpha"))
            QCOMPARE(shown.pixelColor(1, 1).alpha(), 100);
    }
    // Converted copies do not outlive the build.
    QCOMPARE(QDir(scratchDirectory()).entryList({QStringLiteral("converted-*")}, QDir::Files),
             QStringList());
}

void TestPictures::cancelledBuildWritesNothing()
{
    TestEnvironment env;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << env.file(QStringLiteral("beach%1.webp").arg(i));
        QVERIFY(save(halves(40, 30, 10), paths.last(), "webp"));
    }
    const QString target = env.file(QStringLiteral("Saver.scr"));
    QVERIFY(writeFile(target, "older"));
    // Cancelled once the second conversion has been announced.
    const ServiceBuild b =
        buildRequested(env, backgrounds(paths), plainRequest(target),
                       [](const ServiceBuild& sofar, int) { return sofar.steps.size() < 2; });
    QCOMPARE(b.result.error, BuildError::Cancelled);
    QVERIFY(!b.result.written);
    QCOMPARE(b.steps, (QStringList{"Converting beach0.webp", "Converting beach1.webp"}));
    QCOMPARE(readFile(target), QByteArray("older"));
    QCOMPARE(QDir(env.path()).entryList({QStringLiteral("Saver.scr*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Saver.scr")});
    QCOMPARE(QDir(scratchDirectory()).entryList({QStringLiteral("converted-*")}, QDir::Files),
             QStringList());
}

void TestPictures::badPictureBuildsNothing()
{
    // A WebP that cannot be decoded fails in its conversion, with the cause.
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("cut.webp"));
    QVERIFY(save(halves(40, 30, 10), path, "webp"));
    QVERIFY(writeFile(path, readFile(path).left(40)));
    const QString target = env.file(QStringLiteral("Saver.scr"));
    const BuildResult result =
        buildRequested(env, backgrounds({path}), plainRequest(target)).result;
    QCOMPARE(result.error, BuildError::Failed);
    QVERIFY2(result.message.contains(path), qPrintable(result.message));
    QVERIFY2(result.message.contains(QStringLiteral("WebP")), qPrintable(result.message));
    QVERIFY(!QFileInfo::exists(target));
}

void TestPictures::engineShowsPhotos_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QPoint>("point2");
    QTest::addColumn<QColor>("colour2");
    QTest::addRow("JPEG background") << "jpeg" << QPoint(5, 20) << kBlue << QPoint(60, 20) << kRed;
    QTest::addRow("PNG background") << "png" << QPoint(19, 20) << kBlue << QPoint(20, 20) << kRed;
    // Its alpha is not drawn: half-transparent red shows over black.
    QTest::addRow("PNG background with alpha")
        << "png alpha" << QPoint(5, 5) << QColor(128, 0, 0) << QPoint(30, 5) << kRed;
    // Turned by its orientation: blue on top, the picture 48 wide, 80 high.
    QTest::addRow("EXIF-rotated JPEG background")
        << "rotated" << QPoint(24, 5) << kBlue << QPoint(24, 60) << kRed;
    // Half-transparent red over grey; the logo lies at (0, 0) at first.
    QTest::addRow("PNG logo with alpha")
        << "alpha logo" << QPoint(5, 5) << QColor(191, 64, 64) << QPoint(15, 5) << kGrey;
    // A chosen mask decides: where it is black no grey shows through, the
    // logo there as drawn over black.
    QTest::addRow("PNG logo with alpha and a mask")
        << "masked logo" << QPoint(5, 5) << QColor(128, 0, 0) << QPoint(15, 5) << kGrey;
}

void TestPictures::engineShowsPhotos()
{
    QFETCH(QString, kind);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    QFETCH(QPoint, point2);
    QFETCH(QColor, colour2);
    TestEnvironment env;
    TDesignModel m = heldBackground();
    BgPicture& bg = m.Bg[0];
    if (kind == "jpeg") {
        bg.BgFileName = env.file("bg.jpg");
        QVERIFY(save(halves(80, 48, 20), bg.BgFileName, "jpeg"));
    } else if (kind == "png") {
        bg.BgFileName = env.file("bg.png");
        QVERIFY(save(halves(80, 48, 20), bg.BgFileName, "png"));
    } else if (kind == "png alpha") {
        QImage picture(80, 48, QImage::Format_ARGB32);
        picture.fill(kRed);
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 20, 48, QColor(255, 0, 0, 128));
        painter.end();
        bg.BgFileName = env.file("bg.png");
        QVERIFY(save(picture, bg.BgFileName, "png"));
    } else if (kind == "rotated") {
        bg.BgFileName = env.file("bg.jpg");
        QVERIFY(writeFile(bg.BgFileName, withOrientation(encoded(halves(80, 48, 20), "jpeg"), 6)));
    } else {
        bg.BgFileName = solidBmp(env, QStringLiteral("grey.bmp"), 8, 8, kGrey);
        bg.BgTiled = true;
        QImage logo(20, 20, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        QPainter painter(&logo);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 10, 20, QColor(255, 0, 0, 128));
        painter.end();
        m.NoneScr = false;
        m.ImageScr = true;
        m.ImageFile = env.file("logo.png");
        QVERIFY(save(logo, m.ImageFile, "png"));
        m.ImageWidth = 20;
        m.ImageHeight = 20;
        m.MaskLoaded = kind == "masked logo";
        m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 20, 20, 24,
                              [](int x, int) { return x < 10 ? Qt::black : Qt::white; });
        m.Effect = LogoEffect::Floating;
        m.SpeedFg = 100;
        m.HStepFg = 3;
        m.VStepFg = 2;
    }
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QImage frame = snapshot(env, scr, 50, QSize(160, 120));
    QVERIFY(!frame.isNull());
    const int tolerance = kind == "jpeg" || kind == "rotated" ? 24 : 2;
    for (const auto& [p, c] : {std::pair{point, colour}, std::pair{point2, colour2}}) {
        QVERIFY2(colourNear(frame.pixel(p), c, tolerance),
                 qPrintable(QStringLiteral("(%1, %2) is %3, expected %4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(frame.pixelColor(p).name(), c.name())));
    }
}

void TestPictures::engineDecodesWhatTheScreenShows_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<int>("tolerance");
    // A 400 x 200 photo on a 160 x 120 screen. Scaled when decoded rather
    // than when drawn, JPEG and PNG alike differ a little from a photo
    // decoded whole and scaled; a part is cut, not scaled.
    const int fit = int(TPictureScale::Fit);
    const int fill = int(TPictureScale::Fill);
    const int placed = int(TPictureScale::AsPlaced);
    QTest::addRow("JPEG fitted") << "jpeg" << fit << QPoint() << false << QSize(160, 80) << 8;
    QTest::addRow("JPEG filled") << "jpeg" << fill << QPoint() << false << QSize(240, 120) << 8;
    QTest::addRow("PNG fitted") << "png" << fit << QPoint() << false << QSize(160, 80) << 8;
    QTest::addRow("JPEG as placed, a part shown")
        << "jpeg" << placed << QPoint(-25, -20) << false << QSize(160, 120) << 2;
    QTest::addRow("PNG as placed, a part shown")
        << "png" << placed << QPoint(-25, -20) << false << QSize(160, 120) << 0;
    QTest::addRow("PNG as placed, its corner at the screen's")
        << "png" << placed << QPoint(30, 10) << false << QSize(100, 100) << 0;
    QTest::addRow("PNG as placed, off the screen")
        << "png" << placed << QPoint(200, 0) << false << QSize(1, 1) << 0;
    QTest::addRow("PNG tiled") << "png" << placed << QPoint(-25, -20) << true << QSize(400, 200)
                               << 0;
}

void TestPictures::engineDecodesWhatTheScreenShows()
{
    QFETCH(QString, format);
    QFETCH(int, scale);
    QFETCH(QPoint, offset);
    QFETCH(bool, tiled);
    QFETCH(QSize, decoded);
    QFETCH(int, tolerance);
    TestEnvironment env;
    TDesignModel m = heldBackground();
    BgPicture& bg = m.Bg[0];
    bg.BgScale = TPictureScale(scale);
    bg.BgPosX = offset.x();
    bg.BgPosY = offset.y();
    bg.BgTiled = tiled;
    bg.BgFileName = env.file(QStringLiteral("photo.") + format);
    QVERIFY(save(gradient(400, 200), bg.BgFileName, qPrintable(format)));
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    engine::TContainer container;
    QVERIFY2(container.open(scr), qPrintable(container.errorMessage()));
    engine::TEngineDesign design;
    QString error;
    QVERIFY2(engine::loadEngineDesign(container, &design, &error), qPrintable(error));

    // A cross-check of two ways to the same screen: the photo decoded whole
    // and laid out as it was drawn before photos were decoded to the
    // screen's size (the layout's scaled cases are literal in the core's test).
    const QImage whole = readPictureFile(bg.BgFileName).convertToFormat(QImage::Format_RGB32);
    auto expected = [&](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        engine::renderBackgroundLayout(image, whole, bg);
        return image;
    };
    auto compare = [&](const engine::TEngineScene& scene) {
        const QImage want = expected(scene.size());
        const int most = largestDifference(scene.frame(), want);
        QVERIFY2(most <= tolerance, qPrintable(QStringLiteral("%1 x %2: differs by %3")
                                                   .arg(scene.size().width())
                                                   .arg(scene.size().height())
                                                   .arg(most)));
    };
    engine::TEngineScene small(design, QSize(160, 120));
    small.advanceTo(50);
    QCOMPARE(design.backgrounds->picture(0).size(), decoded);
    compare(small);
    // A larger second screen: the photo is decoded again for it, and both
    // show what they showed before.
    {
        engine::TEngineScene large(design, QSize(320, 240));
        QCOMPARE(design.backgrounds->screen(), QSize(320, 240));
        large.advanceTo(50);
        small.advanceTo(60);
        compare(large);
        compare(small);
        if (tiled)
            QCOMPARE(design.backgrounds->picture(0).size(), decoded);
        else if (decoded != QSize(1, 1))
            QVERIFY(design.backgrounds->picture(0).width() > decoded.width());
    }
    QCOMPARE(design.backgrounds->screen(), QSize(160, 120));
}

void TestPictures::twentyFivePhotosOf48MegapixelsPlay()
{
    // Held at 2880 x 2160 each, three at a time: well within what the
    // engine may hold, though the photos themselves would not be.
    TestEnvironment env;
    const QString photo = env.file(QStringLiteral("photo.jpg"));
    QVERIFY(save(halves(8000, 6000, 2000), photo, "jpeg"));
    QVERIFY(writeFile(systemFilePath(QStringLiteral("entlm.dll")),
                      readFile(templateForContainers(env))));
    QFile::setPermissions(systemFilePath(QStringLiteral("entlm.dll")),
                          QFile::permissions(templateForContainers(env)));
    TDesignModel model = backgrounds(QStringList(TDesignModel::kBgLimit, photo));
    for (int i = 0; i < model.BgImgCount; ++i) {
        model.Bg[size_t(i)].BgImgSpeed = 1;
        model.Bg[size_t(i)].BgImgTrnTime = 1000;
    }
    TDesignList list;
    writeDesignList(model, list);
    BuildRequest request;
    request.target = env.file(QStringLiteral("Saver.scr"));
    request.personalised = false;
    request.maxPicture = pictures::PictureLimit{}; // stored as they are
    TBuildService service;
    const BuildResult result = service.build(model, list, request);
    QVERIFY2(result.ok(), qPrintable(result.message));
    QCOMPARE(storedBackground(readFile(request.target), 24), readFile(photo));
    const QImage frame = snapshot(env, request.target, 50, QSize(320, 240));
    QVERIFY(!frame.isNull());
    // Shown at the held size from its corner: 2880 x 2160, blue up to 720.
    QVERIFY(colourNear(frame.pixel(100, 100), kBlue, 24));
}

void TestPictures::logoOverlayKeepsAlpha_data()
{
    QTest::addColumn<int>("alpha");    // of the logo's red pixels
    QTest::addColumn<bool>("masked");  // a mask black on the left half
    QTest::addColumn<QColor>("left");  // the frame at (2, 2), over the logo's left
    QTest::addColumn<QColor>("right"); // and at (7, 2), its transparent right half
    QTest::addRow("half transparent") << 128 << false << QColor(191, 64, 64) << kGrey;
    QTest::addRow("opaque where drawn") << 255 << false << kRed << kGrey;
    // An alpha byte left at zero everywhere (as many 32-bit BMPs have it) is
    // no alpha: the logo is drawn whole.
    QTest::addRow("alpha all zero") << 0 << false << kRed << QColor(Qt::black);
    // A chosen mask decides what shows of the frame: none of it where the
    // mask is black, the logo there as drawn over black.
    QTest::addRow("mask decides") << 128 << true << QColor(128, 0, 0) << kGrey;
}

// The overlay the designer's preview and the engine both draw logos with.
void TestPictures::logoOverlayKeepsAlpha()
{
    QFETCH(int, alpha);
    QFETCH(bool, masked);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    QImage logo(10, 10, QImage::Format_ARGB32);
    logo.fill(QColor(0, 0, 0, 0));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 5; ++x)
            logo.setPixel(x, y, qRgba(255, 0, 0, alpha));
    }
    QImage mask(10, 10, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 5; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    }
    TSurface frame;
    frame.setSize(20, 10);
    QImage grey(10, 10, QImage::Format_RGB32);
    grey.fill(kGrey);
    frame.fillFromSwatch(grey);
    const TPicture logoPicture(logo);
    QCOMPARE(logoPicture.hasAlpha(), alpha != 0);
    drawLogoOverlay(frame, logoPicture, TPicture(mask), masked, 0, 0, 10, 10);
    const QImage shown = frame.image();
    QVERIFY2(colourNear(shown.pixel(2, 2), left, 1), qPrintable(shown.pixelColor(2, 2).name()));
    QVERIFY2(colourNear(shown.pixel(7, 2), right, 1), qPrintable(shown.pixelColor(7, 2).name()));
    QVERIFY(colourNear(shown.pixel(15, 2), kGrey, 0)); // beside the logo
}

void TestPictures::commandLineNamesConversions_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("says");
    QTest::addColumn<QSize>("stored");
    QTest::addRow("a WebP, converted")
        << "" << 0 << QByteArray("tessaloom: Converting beach.webp") << QSize(64, 48);
    QTest::addRow("scaled to --max-picture")
        << "32x32" << 0 << QByteArray("tessaloom: Converting beach.webp") << QSize(32, 24);
    QTest::addRow("a bad limit") << "wide" << 2
                                 << QByteArray("--max-picture takes WIDTHxHEIGHT or original, not "
                                               "wide")
                                 << QSize();
}

void TestPictures::commandLineNamesConversions()
{
    QFETCH(QString, limit);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, says);
    QFETCH(QSize, stored);
    TestEnvironment env;
    QVERIFY(writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e')));
    TDesignModel model = backgrounds({env.file(QStringLiteral("beach.webp"))});
    model.Bg[0].BgImgSpeed = 10;
    model.Bg[0].BgImgTrnTime = 1000;
    QVERIFY(save(halves(64, 48, 16), model.Bg[0].BgFileName, "webp"));
    TDesignList list;
    writeDesignList(model, list);
    const QString design = env.file(QStringLiteral("beach.tlm"));
    QVERIFY(writeFile(design, list.toBytes()));
    const QString out = env.file(QStringLiteral("Beach.scr"));
    QStringList args{QStringLiteral("build"), design, QStringLiteral("--scr"), out,
                     QStringLiteral("--plain")};
    if (!limit.isEmpty())
        args << QStringLiteral("--max-picture") << limit;
    const ProcessRun r = runProcess(QStringLiteral(TESSALOOM_EXECUTABLE), args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(says), r.err.constData());
    if (!stored.isValid()) {
        QVERIFY(!QFileInfo::exists(out));
        return;
    }
    const QByteArray background = storedBackground(readFile(out), 0);
    QCOMPARE(int(kindOf(background)), int(pictures::PictureKind::Jpeg));
    QCOMPARE(QImage::fromData(background).size(), stored);
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
